#pragma once
// File names cross between Qt's text and the core's byte strings here only,
// so that every window reads and writes them as the core keeps them: UTF-8,
// on Windows too, where Qt's own 8-bit file names use the ANSI code page.
#include <QString>
#include <string>

namespace rav::gui {

std::string EncodeFileName(const QString& path);
QString DecodeFileName(const std::string& path);

}  // namespace rav::gui
