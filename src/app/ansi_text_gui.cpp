/*
 * Converts stored single-byte text to QStrings through UTF-8; message text also has every CR LF
 * pair and lone CR turned into LF.
 */
#include "app/ansi_text_gui.h"

#include "platform/ansi_text.h"

namespace rav::gui {

QString QStringFromAnsi(const std::string& bytes) { return QString::fromStdString(Utf8FromAnsi(bytes)); }

QString MessageText(const std::string& bytes) {
  QString text = QString::fromStdString(Utf8FromName(bytes));
  // Pairs go first, so "\r\n" yields one line break rather than two.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QChar('\r'), QChar('\n'));
  return text;
}

}  // namespace rav::gui
