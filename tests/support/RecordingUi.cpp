/*
 * Implements the recording seam: the constructor installs this object in place of the seam in use
 * and the destructor puts that one back, so instances must nest. Each dialog call logs what it was
 * asked, then pops and returns the front of its answer queue, or falls back to a default when that
 * queue is empty.
 */
#include "tests/support/RecordingUi.h"

RecordingUi::RecordingUi() : previous_(&Ui()) { SetUi(this); }
RecordingUi::~RecordingUi() { SetUi(previous_); }

MsgAnswer RecordingUi::MessageBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) {
    Messages << RecordedMessage{text, buttons, icon, title.isEmpty() ? AppTitle() : title};
    if (!Answers.empty()) {
        MsgAnswer a = Answers.front();
        Answers.pop_front();
        return a;
    }
    // An empty queue answers Yes to a Yes/No question and Ok to every other button set.
    return buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
}

std::optional<QString> RecordingUi::InputBox(const QString& prompt, const QString&, const QString&) {
    InputPrompts << prompt;
    if (InputAnswers.empty()) return std::nullopt;
    auto a = InputAnswers.front();
    InputAnswers.pop_front();
    return a;
}

std::optional<uint32_t> RecordingUi::ChooseColor(QWidget* owner, uint32_t colour) {
    ColourOwners << owner;
    ColourStarts << colour;
    if (ColourAnswers.empty()) return std::nullopt;
    auto a = ColourAnswers.front();
    ColourAnswers.pop_front();
    return a;
}

QStringList RecordingUi::Texts() const {
    QStringList t;
    for (const auto& m : Messages) t << m.Text;
    return t;
}
