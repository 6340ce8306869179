#pragma once

// What the tests of "New gallery" and its prompt share: opening the window as
// the main window's add button does, reading back the stored rows and the
// message window.

#include <QDir>
#include <QListWidget>
#include <QtTest>

#include "windows/registry.h"
#include "entry/newgallerywindow.h"
#include "pickers/selectors.h"
#include "notices/messagewindow.h"
#include "platform/database.h"
#include "schedule/schedule.h"
#include "support/sandbox.h"

namespace newgallery {

inline const QString kSaved =
    QStringLiteral("Download saved.\r\n\r\nAre you going to enter more downloads?");

// A schedule database in the working folder, and no rows in it.
inline void emptySchedule() {
    if (schedule::needsCreation()) schedule::create(QStringLiteral("Bdatos"));
    auto db = schedule::open();
    for (const schedule::Row& row : schedule::all(*db)) schedule::remove(*db, row.origen);
}

// Every stored row, each as its eleven columns in text, in the table's order.
inline QList<QStringList> rows() {
    QList<QStringList> result;
    for (const schedule::Row& row : schedule::all(*schedule::open())) {
        QStringList columns{row.origen, row.destino};
        for (int day : row.days) columns << QString::number(day);
        result << (columns << QString::number(row.sobreescribir) << row.hora);
    }
    return result;
}

// As the add button opens it: shown, the hours offered.
inline NewGalleryWindow* openNewGallery() {
    NewGalleryWindow* form = win<NewGalleryWindow>();
    form->show();
    form->selectors->Fill();
    return form;
}

inline QStringList texts(const QListWidget* list) {
    QStringList result;
    for (int row = 0; row < list->count(); ++row) result << list->item(row)->text();
    return result;
}

inline void choose(NewGalleryWindow* form, const QString& label) {
    for (int row = 0; row < form->List1->count(); ++row) {
        if (form->List1->item(row)->text() == label) {
            form->List1->setCurrentRow(row);
            return;
        }
    }
    QFAIL(qPrintable("no hour " + label + " to choose"));
}

inline std::array<QCheckBox*, 7> dayBoxes(NewGalleryWindow* form) {
    return {form->Check1, form->Check2, form->Check3, form->Check4,
            form->Check5, form->Check6, form->Check7};
}

inline QString daysShown(NewGalleryWindow* form) {
    QString value;
    for (const QCheckBox* box : dayBoxes(form)) value += box->isChecked() ? '1' : '0';
    return value;
}

// The text of the message window while it is up, else empty.
inline QString message() {
    MessageWindow* d = Registry::instance().loaded<MessageWindow>();
    return d && d->isVisible() ? d->Label1->text() : QString();
}

// Back to no windows, an empty schedule and an empty C: drive.
inline void freshStart() {
    Registry::instance().destroyAll();
    QDir(sandbox::home()).removeRecursively();
    QDir().mkpath(sandbox::home());
    emptySchedule();
}

}  // namespace newgallery
