#include "windows/kavowindow.h"

#include <QCloseEvent>

#include "windows/registry.h"

KavoWindow::KavoWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void KavoWindow::titleBarClose() { Registry::instance().unload(this); }

void KavoWindow::closeEvent(QCloseEvent* event) {
    // The registry decides what a close means; Qt never deletes a window itself.
    event->ignore();
    if (!unloading_) titleBarClose();
}
