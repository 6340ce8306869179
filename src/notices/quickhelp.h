#pragma once

#include <QLabel>

#include "windows/kavowindow.h"

// "KV V 2.0 Quick help": how to add a gallery. One instance; its close box
// unloads it.
class QuickHelp : public KavoWindow {
    Q_OBJECT
public:
    QuickHelp();

    QLabel* Label1 = nullptr;  // heading
    QLabel* Label2 = nullptr;  // what KV is
    QLabel* Label3 = nullptr;  // how to add a gallery
    QLabel* Label4 = nullptr;  // "For a more detailed help, go to:"
    QLabel* Label5 = nullptr;  // web address
    QLabel* Image1 = nullptr;  // illustration
};
