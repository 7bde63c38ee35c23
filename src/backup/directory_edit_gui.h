#pragma once
// A folder edit: a line the user may type a folder into, with a button at
// its right that opens a folder dialog. Only a folder chosen through the
// button is "accepted"; a typed folder is simply the edit's text.
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

namespace rav::gui {

class TDirectoryEdit : public QWidget {
 public:
  // Opens the folder dialog at Start; yields the chosen folder or empty.
  using Chooser = std::function<QString(const QString& start)>;
  // Receives the folder chosen with the button.
  using Acceptor = std::function<void(const QString& folder)>;

  explicit TDirectoryEdit(QWidget* parent = nullptr);

  QString Directory() const;
  void SetDirectory(const QString& folder);
  void SetChooser(Chooser chooser) { chooser_ = std::move(chooser); }
  void SetOnAcceptDirectory(Acceptor acceptor) { acceptor_ = std::move(acceptor); }
  // The hint of the edit and of its button.
  void SetHint(const QString& hint);

  QLineEdit* Edit() const { return edit_; }
  QToolButton* BrowseButton() const { return button_; }

  // What a click on the button does.
  void Browse();

 private:
  QLineEdit* edit_;
  QToolButton* button_;
  Chooser chooser_;
  Acceptor acceptor_;
};

}  // namespace rav::gui
