#pragma once

#include <QLabel>

// A label whose caption the program reads and writes ("1"/"0", "<", "XXX"
// frames, "3"/"4", "x") as an old symbol font would have drawn them: text()
// is the caption; the paint shows the matching symbol. Clicks are reported.
class GlyphLabel : public QLabel {
    Q_OBJECT
public:
    explicit GlyphLabel(const QString& caption = QString(), QWidget* parent = nullptr);
    static QString symbolFor(const QString& caption);  // what is painted for a caption

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A plain label that reports clicks (captions that act as buttons).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
