#pragma once
// Whether the controls of a window can show their whole text at the font they
// are drawn with, in the active style: labels, buttons (with the indicator of a
// check box or option button), line edits (inside their frame and margins),
// drop-down lists (every item), list boxes (every line, right of its check box
// where it has one: as wide as its text, and whole, never cut by the list's
// edge, at the top and scrolled to the end) and frame captions.

#include <QList>
#include <QSize>
#include <QString>
#include <string>

class QWidget;

struct TextCut {
    QString Control;  // class, and where it sits in the window, in twips
    QString Text;
    QSize Needed;     // pixels
    QSize Available;  // pixels
};

// The controls of window, shown at present (hidden pages are left out), whose
// text does not fit.
QList<TextCut> CutTexts(const QWidget* window);

// One line per cut, for a test's failure message.
std::string Describe(const QList<TextCut>& cuts);

// The texts of window shown at present that hold Japanese (kana, kanji,
// full-width forms, the ideographic space): captions, window titles, tool
// tips, items of lists and drop-down lists, the texts of line edits.
QStringList JapaneseTexts(const QWidget* window);
