#pragma once

#include <QLabel>

class QCheckBox;

// A plain label that reports clicks (captions that act as buttons). A double
// click is one click: its second press is not a press of its own.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

// The caption of a check box: a click on it ticks or clears the box, as the
// box's own text would.
ClickLabel* boxCaption(const QString& text, QCheckBox* box, QWidget* parent);

// A label whose caption the program reads and writes ("1"/"0", "<", "XXX"
// frames, "3"/"4", "x") as an old symbol font would have drawn them: text()
// is the caption; the paint shows the matching symbol. Clicks are reported.
class GlyphLabel : public ClickLabel {
    Q_OBJECT
public:
    explicit GlyphLabel(const QString& caption = QString(), QWidget* parent = nullptr);
    static QString symbolFor(const QString& caption);  // what is painted for a caption

protected:
    void paintEvent(QPaintEvent*) override;
};
