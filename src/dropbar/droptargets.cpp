#include "dropbar/droptargets.h"

#include <QDropEvent>
#include <QWidget>

DropTargets::DropTargets(QWidget* window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler)) {
    window_->setAcceptDrops(true);
    window_->installEventFilter(this);
}

void DropTargets::add(QWidget* target) {
    targets_.append(target);
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool DropTargets::takesDropAt(QObject* receiver, const QPointF& position) const {
    if (receiver != window_) return targets_.contains(receiver);
    QWidget* child = window_->childAt(position.toPoint());
    return !child || targets_.contains(child);
}

namespace {

// A drop is taken as a copy (or a link, when that is all the source offers),
// never as a move: after a move the source deletes what was dragged.
bool takeAsCopy(QDropEvent* event) {
    const Qt::DropActions possible = event->possibleActions();
    const Qt::DropAction action = possible.testFlag(Qt::CopyAction)   ? Qt::CopyAction
                                  : possible.testFlag(Qt::LinkAction) ? Qt::LinkAction
                                                                      : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) return false;
    event->setDropAction(action);
    event->accept();
    return true;
}

}  // namespace

bool DropTargets::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Any data is taken: a drop without text still gets its instruction.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!drag->mimeData() || !takesDropAt(watched, drag->position()) || !takeAsCopy(drag))
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData() || !takesDropAt(watched, drop->position()) || !takeAsCopy(drop)) {
                drop->ignore();
                return true;
            }
            handler_(drop->mimeData());
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}
