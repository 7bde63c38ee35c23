#include "widgets/file_name_text_gui.h"

#include <QByteArray>
#include <QFile>

namespace rav::gui {

std::string EncodeFileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString DecodeFileName(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace rav::gui
