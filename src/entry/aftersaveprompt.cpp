/*
 * Shows a small dialog after a download is saved in NewGalleryWindow: a wrapped plain-text message
 * above two centred buttons. OK clears that window's entries for another download and closes the
 * prompt. Cancel unloads that window and then the prompt, both through the Registry.
 */
#include "entry/aftersaveprompt.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "windows/registry.h"
#include "entry/newgallerywindow.h"
#include "pickers/selectors.h"

AfterSavePrompt::AfterSavePrompt() : KavoWindow(nullptr, Qt::Dialog) {
    setObjectName(QStringLiteral("AfterSavePrompt"));
    setWindowTitle(QStringLiteral("New gallery"));
    Label1 = new QLabel(this);
    // Plain text keeps the message from being read as markup.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2 = new ImageButton(QStringLiteral("OK"), this);
    Image3 = new ImageButton(QStringLiteral("Cancel"), this);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(16, 16, 16, 12);
    page->addWidget(Label1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Image2);
    buttons->addWidget(Image3);
    buttons->addStretch();
    page->addLayout(buttons);
    resize(360, 150);

    connect(Image2, &ImageButton::clicked, this, &AfterSavePrompt::Image2_Click);
    connect(Image3, &ImageButton::clicked, this, &AfterSavePrompt::Image3_Click);
}

// Yes: NewGalleryWindow made ready for the next download.
void AfterSavePrompt::Image2_Click() {
    // When no NewGalleryWindow is returned, only the prompt closes.
    if (NewGalleryWindow* form = Registry::instance().loaded<NewGalleryWindow>()) {
        form->Text1->setText(QString());  // the URL rule brings back "http://" and its target
        form->Text2->setText(QString());
        // All eight boxes are cleared: the seven day boxes and Check8, the no-overwrite choice.
        for (QCheckBox* box : {form->Check1, form->Check2, form->Check3, form->Check4, form->Check5,
                               form->Check6, form->Check7, form->Check8})
            box->setChecked(false);
        form->selectors->Reset();
    }
    Registry::instance().unload(this);
}

// No: NewGalleryWindow closes, then the prompt.
void AfterSavePrompt::Image3_Click() {
    // The gallery window is unloaded first and the prompt itself last, so nothing runs on this
    // object after its own unload.
    Registry::instance().unload<NewGalleryWindow>();
    Registry::instance().unload(this);
}
