#pragma once

#include <QList>
#include <QObject>
#include <functional>

class QMimeData;
class QWidget;

// One drop intake for a window: the window itself and the children added
// here take drops and hand them to one handler; any other child of the window
// refuses them (Qt would otherwise pass a drag over such a child on to the
// window behind it).
class DropTargets : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QMimeData*)>;

    DropTargets(QWidget* window, Handler handler);
    void add(QWidget* target);
    bool takesDropAt(QObject* receiver, const QPointF& position) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QList<QWidget*> targets_;
    Handler handler_;
};
