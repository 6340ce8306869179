/*
 * Shows a fixed-size prompt, centred on the primary screen, with a message and OK and Cancel, used
 * around the maintenance window UpdateGalleryWindow. Ask gets the prompt through win, shows it,
 * raises it and sets its text. OK replaces the maintenance window with a freshly loaded one and
 * brings it forward, while Cancel only unloads that window. In both cases the prompt unloads
 * itself last.
 */
#include "maintenance/afterchangeprompt.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include "windows/registry.h"
#include "maintenance/updategallerywindow.h"

AfterChangePrompt::AfterChangePrompt() : KavoWindow(nullptr, Qt::Dialog) {
    setObjectName(QStringLiteral("AfterChangePrompt"));
    setWindowTitle(QStringLiteral("KAVO"));
    Label1 = new QLabel(this);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setMinimumSize(320, 70);
    Image2 = new ImageButton(QStringLiteral("OK"), this);
    Image3 = new ImageButton(QStringLiteral("Cancel"), this);
    for (ImageButton* button : {Image2, Image3}) button->setMinimumWidth(90);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(Image2);
    buttons->addWidget(Image3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(14);
    layout->addWidget(Label1, 1);
    layout->addLayout(buttons);
    // The size is fixed to what the layout needs at construction, before any message is set, with
    // the label at least 320x70.
    adjustSize();
    setFixedSize(size());

    connect(Image2, &ImageButton::clicked, this, &AfterChangePrompt::Image2_Click);
    connect(Image3, &ImageButton::clicked, this, &AfterChangePrompt::Image3_Click);
    // Centres the window on the primary screen's available area; with no screen the position is
    // left as it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void AfterChangePrompt::Ask(const QString& text) {
    AfterChangePrompt* prompt = win<AfterChangePrompt>();
    prompt->setVisible(true);
    prompt->raise();
    // The text is set after the prompt is shown; the fixed size does not change with it.
    prompt->Label1->setText(text);
}

// Go on: the maintenance window starts again as at its first opening.
void AfterChangePrompt::Image2_Click() {
    Registry& registry = Registry::instance();
    // The old window is unloaded before win is asked for one, which the fresh start relies on.
    registry.unload<UpdateGalleryWindow>();
    UpdateGalleryWindow* fresh = win<UpdateGalleryWindow>();
    fresh->setVisible(true);
    fresh->raise();
    fresh->activateWindow();
    // The prompt unloads after the new window has been shown and activated.
    registry.unload(this);
}

void AfterChangePrompt::Image3_Click() {
    Registry& registry = Registry::instance();
    // Cancel closes the maintenance window without opening another.
    registry.unload<UpdateGalleryWindow>();
    registry.unload(this);
}
