#pragma once

#include <QWidget>

// A button that is a picture of one word (OK, Cancel, Change, Delete, Folder,
// ALL), drawn at run time: light letters on a dark plate. A single click is
// the press; a double click is one press too.
class ImageButton : public QWidget {
    Q_OBJECT
public:
    explicit ImageButton(const QString& word, QWidget* parent = nullptr);
    QString word() const { return word_; }
    void click();  // as a user's click: emits clicked() when enabled
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString word_;
    bool pressed_ = false;
    bool hover_ = false;
};

