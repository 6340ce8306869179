/*
 * Builds a prompt laid out like AfterSavePrompt but acting on Form2. OK empties Form2's boxes,
 * clears its eight check boxes and resets its selectors, then closes the prompt. Cancel unloads
 * Form2 and then the prompt through the Registry.
 */
#include "entry/dialog6.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "windows/registry.h"
#include "entry/form2.h"
#include "pickers/selectors.h"

Dialog6::Dialog6() : KavoWindow(nullptr, Qt::Dialog) {
    setObjectName(QStringLiteral("Dialog6"));
    setWindowTitle(QStringLiteral("New gallery"));
    Label1 = new QLabel(this);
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

    connect(Image2, &ImageButton::clicked, this, &Dialog6::Image2_Click);
    connect(Image3, &ImageButton::clicked, this, &Dialog6::Image3_Click);
}

// Yes: Form2 made ready for the next download.
void Dialog6::Image2_Click() {
    // When no Form2 is returned, only the prompt closes.
    if (Form2* form = Registry::instance().loaded<Form2>()) {
        form->Text1->setText(QString());  // the URL rule brings back "http://" and its target
        form->Text2->setText(QString());
        // Check8 is cleared together with the seven day boxes.
        for (QCheckBox* box : {form->Check1, form->Check2, form->Check3, form->Check4, form->Check5,
                               form->Check6, form->Check7, form->Check8})
            box->setChecked(false);
        form->selectors->Reset();
    }
    Registry::instance().unload(this);
}

// No: Form2 closes, then the prompt.
void Dialog6::Image3_Click() {
    Registry::instance().unload<Form2>();
    // The prompt unloads itself last, after Form2.
    Registry::instance().unload(this);
}
