#pragma once

#include <QObject>
#include <map>
#include <typeindex>
#include <typeinfo>

#include "windows/kavowindow.h"

// Owns at most one instance of each window. The first access creates the
// window and runs its load step without showing it; unload hides it and
// destroys it later (a handler may unload its own window and return safely);
// the next access creates a fresh one. When no window is left loaded,
// lastWindowUnloaded() is emitted: the program ends then.
class Registry : public QObject {
    Q_OBJECT
public:
    static Registry& instance();

    template <class W>
    W* get() {
        const std::type_index key(typeid(W));
        if (auto it = windows_.find(key); it != windows_.end()) return static_cast<W*>(it->second);
        W* window = new W();
        windows_[key] = window;
        window->Form_Load();
        return window;
    }

    template <class W>
    W* loaded() const {
        auto it = windows_.find(std::type_index(typeid(W)));
        return it == windows_.end() ? nullptr : static_cast<W*>(it->second);
    }

    template <class W>
    bool isLoaded() const {
        return loaded<W>() != nullptr;
    }

    template <class W>
    void unload() {
        if (W* w = loaded<W>()) unload(w);
    }

    void unload(KavoWindow* window);
    void unloadAllExcept(KavoWindow* keep);
    void unloadAll() { unloadAllExcept(nullptr); }
    int loadedCount() const { return int(windows_.size()); }

    // Tests and the program's exit: destroy every window now.
    void destroyAll();

signals:
    void lastWindowUnloaded();

private:
    Registry() = default;
    std::map<std::type_index, KavoWindow*> windows_;
};

// Shorthand used by the windows: win<NewGalleryWindow>()->Text1 ...
template <class W>
W* win() {
    return Registry::instance().get<W>();
}
