#pragma once

#include <QLabel>

namespace drevlin {

// A one-line label that keeps its whole text but, when the text is wider
// than the label, shows it with the middle left out ("/home/…/setup.exe"),
// so a long path still shows where it starts and the file it names.
class ElidingLabel : public QLabel {
 public:
  using QLabel::QLabel;

  // The text as it is drawn at the label's current width.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace drevlin
