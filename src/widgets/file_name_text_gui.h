#pragma once
// File names cross between Qt's text and the core's byte strings here only,
// so that every window reads and writes them in the same encoding.
#include <QString>
#include <string>

namespace rav::gui {

std::string EncodeFileName(const QString& path);
QString DecodeFileName(const std::string& path);

}  // namespace rav::gui
