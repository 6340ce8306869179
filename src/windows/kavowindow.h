#pragma once

#include <QWidget>

// Base of every window of the program. The registry creates a window, then runs
// its load step; closing it through the title bar unloads it (a window that
// only ever hides overrides titleBarClose).
class KavoWindow : public QWidget {
    Q_OBJECT
public:
    explicit KavoWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    virtual void Form_Load() {}
    // Called when the registry unloads the window, before it is hidden and
    // destroyed.
    virtual void Form_Unload() {}

protected:
    // What the title bar's close box does; the default unloads the window.
    virtual void titleBarClose();
    void closeEvent(QCloseEvent* event) override;

private:
    friend class Registry;
    bool unloading_ = false;
};
