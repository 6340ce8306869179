#pragma once

#include <QLabel>

#include "app/kavowindow.h"

// "KV V 2.0 Quick help": how to add a gallery.
class Dialog5 : public KavoWindow {
    Q_OBJECT
public:
    Dialog5();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Image1 = nullptr;  // illustration
};
