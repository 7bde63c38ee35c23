/*
 * Converts file names between Qt text and the core's UTF-8 byte strings, in both directions.
 */
#include "widgets/file_name_text_gui.h"

#include <QByteArray>
#include <QFile>

namespace rav::gui {

std::string EncodeFileName(const QString& path) { return path.toUtf8().toStdString(); }

QString DecodeFileName(const std::string& path) { return QString::fromStdString(path); }

}  // namespace rav::gui
