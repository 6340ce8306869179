/*
 * Tears windows down: unload erases a window from the map first, so a repeat call during its
 * unload step finds nothing, then hides it and deletes it later; destroyAll deletes every window
 * at once.
 */
#include "windows/registry.h"

#include <QPointer>
#include <vector>

Registry& Registry::instance() {
    static Registry* registry = new Registry();
    return *registry;
}

void Registry::unload(KavoWindow* window) {
    if (!window) return;
    auto it = windows_.begin();
    while (it != windows_.end() && it->second != window) ++it;
    if (it == windows_.end()) return;
    windows_.erase(it);
    window->unloading_ = true;
    window->Form_Unload();
    window->hide();
    window->deleteLater();
    if (windows_.empty()) emit lastWindowUnloaded();
}

void Registry::unloadAllExcept(KavoWindow* keep) {
    // Collected first, since unload erases from the map being walked.
    std::vector<KavoWindow*> doomed;
    for (const auto& [key, window] : windows_)
        if (window != keep) doomed.push_back(window);
    for (KavoWindow* window : doomed) unload(window);
}

void Registry::destroyAll() {
    // Guarded pointers skip any window an earlier delete already destroyed.
    std::vector<QPointer<KavoWindow>> doomed;
    for (const auto& [key, window] : windows_) doomed.emplace_back(window);
    windows_.clear();
    for (auto& window : doomed) {
        if (!window) continue;
        window->unloading_ = true;
        delete window.data();
    }
}
