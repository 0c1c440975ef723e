#pragma once
// A UiSeam for tests: records every message, input box and colour dialog and
// answers from queues (default: OK / Yes, cancel the input box, no colour).

#include "common/UiSeam.h"

#include <QList>
#include <QString>
#include <deque>

struct RecordedMessage {
    QString Text;
    MsgButtons Buttons;
    MsgIcon Icon;
    QString Title;  // as shown: the program's title when none was given
};

class RecordingUi : public UiSeam {
public:
    RecordingUi();   // installs itself
    ~RecordingUi() override;  // restores the previous seam

    QList<RecordedMessage> Messages;
    std::deque<MsgAnswer> Answers;
    QList<QString> InputPrompts;
    std::deque<std::optional<QString>> InputAnswers;
    QList<uint32_t> ColourStarts;
    QList<QWidget*> ColourOwners;
    std::deque<std::optional<uint32_t>> ColourAnswers;

    MsgAnswer MessageBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& initial) override;
    std::optional<uint32_t> ChooseColor(QWidget* owner, uint32_t colour) override;
    QStringList Texts() const;
};
