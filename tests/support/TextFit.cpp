/*
 * Walks every descendant of a window that is visible to it. For each text-bearing control it
 * derives, from the style and font metrics, the pixels its text needs and the pixels the control
 * gives it. Walker collects each shortfall as a TextCut. Captions of labels, check boxes and
 * option buttons are also checked for crowding the sibling widgets beside them. JapaneseTexts
 * gathers the shown texts that hold Japanese characters, and Describe formats the cuts for a
 * failure message.
 */
#include "tests/support/TextFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

#include "common/Twips.h"

namespace {

// QLineEdit keeps this much room on each side of its text inside the frame.
constexpr int kLineEditMargin = 2;
// A caption ends at least this far (pixels) from the control beside it, or it
// reads as touching it.
constexpr int kCaptionGap = 3;

// Returns the width of the widest line, with lines split at '\n'; for example, "ab\nabcd" measures
// as "abcd".
int TextWidth(const QFontMetrics& fm, const QString& text) {
    int width = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) width = std::max(width, fm.horizontalAdvance(line));
    return width;
}

// Line breaks plus one, so an empty string counts as one line.
int LineCount(const QString& text) { return static_cast<int>(text.count(QLatin1Char('\n'))) + 1; }

// Converts position relative to window and size from pixels to twips; with 15 twips per pixel, an
// x of 10 pixels shows as 150.
QString Where(const QWidget* w, const QWidget* window) {
    const int tpp = ScreenTwipsPerPixel();
    const QPoint at = w->mapTo(window, QPoint(0, 0));
    return QStringLiteral("%1 at %2,%3 (%4 x %5 twips)")
        .arg(QString::fromLatin1(w->metaObject()->className()))
        .arg(at.x() * tpp)
        .arg(at.y() * tpp)
        .arg(w->width() * tpp)
        .arg(w->height() * tpp);
}

// Where a label lays out its text: inside its frame, margin and indent (a
// framed label with no indent of its own keeps half an "x" free on the side it
// is aligned to).
QRect LabelTextArea(const QLabel* l) {
    // The margin is taken off all four sides of the contents rectangle, which already excludes the
    // frame.
    const int margin = l->margin();
    QRect r = l->contentsRect().adjusted(margin, margin, -margin, -margin);
    int indent = l->indent();
    // A negative indent means none was set; a framed label then gets half an "x" less the margin,
    // so that margin and indent together come to half an "x". For example, an "x" 8 wide with
    // margin 1 gives an indent of 3.
    if (indent < 0 && l->frameWidth() > 0) indent = l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    // The indent moves only the sides named in the alignment, so a horizontally centred label
    // keeps its full width.
    if (indent > 0) {
        const Qt::Alignment a = l->alignment();
        if (a & Qt::AlignLeft) r.setLeft(r.left() + indent);
        if (a & Qt::AlignRight) r.setRight(r.right() - indent);
        if (a & Qt::AlignTop) r.setTop(r.top() + indent);
        if (a & Qt::AlignBottom) r.setBottom(r.bottom() - indent);
    }
    return r;
}

// The part of a label's area its one-line text covers, in the label.
QRect LabelTextRect(const QLabel* l) {
    const QRect r = LabelTextArea(l);
    const int width = TextWidth(l->fontMetrics(), l->text());
    const Qt::Alignment a = l->alignment();
    int left = r.left();
    // Places the widest line within the area; in an area from 0 to 99 with text 40 wide, right
    // alignment gives left 99+1-40 = 60 and centring gives (100-40)/2 = 30. The height is always
    // the whole area's.
    if (a & Qt::AlignRight)
        left = r.right() + 1 - width;
    else if (a & Qt::AlignHCenter)
        left = r.left() + (r.width() - width) / 2;
    return QRect(left, r.top(), width, r.height());
}

// What a neighbour shows, in its parent: a bare label only its text.
QRect Shown(const QWidget* w) {
    const auto* l = qobject_cast<const QLabel*>(w);
    // Only a frameless, non-wrapping label is reduced to its text, moved into parent coordinates;
    // an empty one gives an empty rectangle, which intersects nothing. Every other widget counts
    // as its whole geometry.
    if (l && l->frameWidth() == 0 && !l->wordWrap())
        return l->text().isEmpty() ? QRect() : LabelTextRect(l).translated(l->pos());
    return w->geometry();
}

class Walker {
public:
    explicit Walker(const QWidget* window) : window_(window) {}

    void Check(const QWidget* w, const QString& text, QSize needed, QSize available) {
        // A cut is recorded when either dimension falls short; a needed width of 0 makes only the
        // height count.
        if (needed.width() <= available.width() && needed.height() <= available.height()) return;
        cuts.append(TextCut{Where(w, window_), text, needed, available});
    }

    // The caption's text, at textRect in w, keeps clear of the controls beside it.
    void CheckClear(const QWidget* w, const QString& text, const QRect& textRect) {
        // A widget without a parent has no siblings to crowd.
        const QWidget* parent = w->parentWidget();
        if (!parent) return;
        const QRect inParent = textRect.translated(w->pos());
        // The zone widens the text by kCaptionGap on the left and right only. A neighbour is
        // therefore caught only when it overlaps the text's own rows and lies fewer than
        // kCaptionGap pixels from it sideways.
        const QRect zone = inParent.adjusted(-kCaptionGap, 0, kCaptionGap, 0);
        for (const QObject* o : parent->children()) {
            const auto* other = qobject_cast<const QWidget*>(o);
            // A frame holds its controls and carries captions on its edge.
            if (!other || other == w || other->isWindow() || !other->isVisibleTo(window_) ||
                qobject_cast<const QGroupBox*>(other))
                continue;
            const QRect g = Shown(other);
            if (!g.intersects(zone)) continue;
            // The pixels between text and neighbour, on whichever side the neighbour lies. Text
            // ending at x 49 with a neighbour starting at 52 leaves 2, so the cut shows a need of
            // width+3 and only width+2 available. An overlap gives a negative room, shown as no
            // extra room.
            const int room =
                g.left() >= inParent.right() ? g.left() - inParent.right() - 1 : inParent.left() - g.right() - 1;
            cuts.append(TextCut{Where(w, window_) + QStringLiteral(" touching ") + Where(other, window_), text,
                                QSize(inParent.width() + kCaptionGap, inParent.height()),
                                QSize(inParent.width() + std::max(0, room), inParent.height())});
        }
    }

    void Label(const QLabel* l) {
        const QString text = l->text();
        if (text.isEmpty()) return;
        const QFontMetrics fm = l->fontMetrics();
        const QRect area = LabelTextArea(l);
        if (l->wordWrap()) {
            // A wrapping label is checked only for height: the height its text takes at the
            // label's present width, against the label's height.
            Check(l, text, QSize(0, l->heightForWidth(l->width())), QSize(area.width(), l->height()));
            return;
        }
        // A non-wrapping label needs its widest line, and one font height per line, inside the
        // area left by frame, margin and indent; only such labels are checked for clearance.
        Check(l, text, QSize(TextWidth(fm, text), fm.height() * LineCount(text)), area.size());
        CheckClear(l, text, LabelTextRect(l));
    }

    void Button(const QAbstractButton* b) {
        const QString text = b->text();
        if (text.isEmpty()) return;
        const QFontMetrics fm = b->fontMetrics();
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = text;
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        QStyle::SubElement contents;
        bool caption = true;
        // Only check boxes, option buttons and push buttons are measured; any other
        // QAbstractButton, such as a tool button, is skipped.
        if (qobject_cast<const QCheckBox*>(b)) {
            contents = QStyle::SE_CheckBoxContents;
        } else if (qobject_cast<const QRadioButton*>(b)) {
            contents = QStyle::SE_RadioButtonContents;
        } else if (const auto* push = qobject_cast<const QPushButton*>(b)) {
            contents = QStyle::SE_PushButtonContents;
            // A push button's text sits inside its own bevel, so it is never checked against
            // neighbours.
            caption = false;
            // The default features go into the option, so the style computes the contents
            // rectangle for the button as it is.
            if (push->autoDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
            if (push->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
        } else {
            return;
        }
        // Clipped to the button's own rectangle, so style room that reaches past the button does
        // not count.
        const QRect r = b->style()->subElementRect(contents, &opt, b).intersected(b->rect());
        int width = TextWidth(fm, text);
        // An icon adds its width plus 4 pixels.
        if (!opt.icon.isNull()) width += opt.iconSize.width() + 4;
        Check(b, text, QSize(width, fm.height()), r.size());
        // The caption's rectangle starts at the contents' left, right of any indicator, and is as
        // wide as text and icon together.
        if (caption) CheckClear(b, text, QRect(r.left(), r.top(), width, r.height()));
    }

    void LineEdit(const QLineEdit* e) {
        // displayText, so a password field is measured by its mask characters.
        const QString text = e->displayText();
        if (text.isEmpty()) return;
        const QFontMetrics fm = e->fontMetrics();
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.rect = e->contentsRect();
        // The frame width is the style's default for a framed edit and zero for a frameless one;
        // the text margins are then removed from the contents rectangle the style returns.
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        opt.midLineWidth = 0;
        opt.state |= QStyle::State_Sunken;
        const QRect r =
            e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
        // The text plus the one pixel QLineEdit keeps for the cursor.
        Check(e, text, QSize(TextWidth(fm, text) + 1, fm.height()), QSize(r.width() - 2 * kLineEditMargin, r.height()));
    }

    void ComboBox(const QComboBox* c) {
        const QFontMetrics fm = c->fontMetrics();
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        // All sub-controls are asked for, so the edit field is placed beside the arrow the style
        // draws.
        opt.subControls = QStyle::SC_All;
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        // The label is drawn one pixel in from each side of the edit field.
        const QSize available(field.width() - 2, field.height());
        // Every item is measured, not only the current one, against the same edit field; an
        // editable combo box's own line edit is checked here and not in LineEdit.
        for (int i = 0; i < c->count(); ++i) {
            const QString text = c->itemText(i);
            if (!text.isEmpty()) Check(c, text, QSize(fm.horizontalAdvance(text), fm.height()), available);
        }
    }

    // Takes a mutable list because it lays items out and moves the scroll bar; the scroll position
    // is put back at the end.
    void List(QListWidget* list) {
        const QFontMetrics fm(list->font());
        // The focus frame's horizontal margin plus one pixel, taken on each side of the text.
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        for (int i = 0; i < list->count(); ++i) {
            const QListWidgetItem* item = list->item(i);
            const QString text = item->text();
            // Lines laid out at tab stops belong to their own delegate.
            if (text.isEmpty() || text.contains(QLatin1Char('\t'))) continue;
            const QRect r = list->visualItemRect(item);
            // A line with a check box starts its text right of the box: by as
            // much as the style moves the text for it.
            int indicator = 0;
            // Only items with check-state data get an indicator. Its width is how far the style's
            // text rectangle moves when the same option gains a check indicator.
            if (item->data(Qt::CheckStateRole).isValid()) {
                QStyleOptionViewItem opt;
                opt.initFrom(list->viewport());
                opt.rect = r;
                opt.font = list->font();
                opt.fontMetrics = fm;
                opt.text = text;
                opt.features = QStyleOptionViewItem::HasDisplay;
                const int plain = list->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, list).x();
                opt.features |= QStyleOptionViewItem::HasCheckIndicator;
                opt.checkState = item->checkState();
                indicator = list->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, list).x() - plain;
            }
            const QSize needed(fm.horizontalAdvance(text) + 2 * margin, fm.height());
            // Available width: the viewport's width less the item's left edge (a negative left
            // from horizontal scrolling counts as 0), less the indicator.
            Check(list, text, needed, QSize(list->viewport()->width() - std::max(0, r.x()) - indicator, r.height()));
        }
        // A line the list shows shows whole: at the top of the list, and
        // scrolled down to its last line.
        list->doItemsLayout();
        // The position is checked at the scroll bar's minimum and its maximum; a list that does
        // not scroll is checked twice at the same position.
        QScrollBar* bar = list->verticalScrollBar();
        const int kept = bar->value();
        for (int value : {bar->minimum(), bar->maximum()}) {
            bar->setValue(value);
            const QRect view = list->viewport()->rect();
            for (int i = 0; i < list->count(); ++i) {
                const QRect r = list->visualItemRect(list->item(i));
                // Only items partly in view count: those wholly outside or wholly inside are
                // skipped. A partial item needs its full height and has only its visible part; an
                // item 16 high with 10 in view needs 16 and has 10.
                if (!r.intersects(view) || (r.top() >= view.top() && r.bottom() <= view.bottom())) continue;
                Check(list, list->item(i)->text(), QSize(r.width(), r.height()),
                      QSize(r.width(), r.intersected(view).height()));
            }
        }
        // Restores the position the list had, so the check leaves the scroll state unchanged.
        bar->setValue(kept);
    }

    void GroupBox(const QGroupBox* g) {
        const QString text = g->title();
        if (text.isEmpty()) return;
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = text;
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        const QFontMetrics fm = g->fontMetrics();
        // The style's label rectangle gives only the left offset; that offset plus the title's
        // width must fit in the group box's whole width.
        Check(g, text, QSize(label.left() + fm.horizontalAdvance(text), fm.height()), g->size());
    }

    QList<TextCut> cuts;

private:
    const QWidget* window_;
};

}  // namespace

QList<TextCut> CutTexts(const QWidget* window) {
    Walker walker(window);
    // Descendants at any depth. Each widget is handled only by the first kind it matches in this
    // chain, and widgets matching none are ignored.
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        if (const auto* l = qobject_cast<const QLabel*>(w)) {
            walker.Label(l);
        } else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            walker.Button(b);
        } else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
            // A drop-down list's own edit field is the list's to check.
            if (!qobject_cast<const QComboBox*>(e->parentWidget())) walker.LineEdit(e);
        } else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
            walker.ComboBox(c);
        } else if (auto* list = qobject_cast<QListWidget*>(const_cast<QWidget*>(w))) {
            walker.List(list);
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            walker.GroupBox(g);
        }
    }
    return walker.cuts;
}

QStringList JapaneseTexts(const QWidget* window) {
    // A text counts when any one character lies in CJK symbols and punctuation with hiragana and
    // katakana, the CJK unified ideographs, or the full-width forms with half-width katakana.
    const auto japanese = [](const QString& text) {
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xFF01 && u <= 0xFF9F))
                return true;
        }
        return false;
    };
    // The window's own title is checked though it is not a child; empty tool tips and texts hold
    // nothing Japanese and fall out.
    QStringList texts{window->windowTitle()};
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        texts << w->toolTip();
        // The kinds are tested independently rather than as an else chain, and line edits give
        // text(), not displayText().
        if (const auto* l = qobject_cast<const QLabel*>(w)) texts << l->text();
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) texts << b->text();
        if (const auto* e = qobject_cast<const QLineEdit*>(w)) texts << e->text();
        if (const auto* g = qobject_cast<const QGroupBox*>(w)) texts << g->title();
        if (const auto* c = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
        if (const auto* list = qobject_cast<const QListWidget*>(w))
            for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    }
    QStringList found;
    for (const QString& text : std::as_const(texts))
        if (japanese(text)) found << text;
    return found;
}

// One indented line per cut, with the control's twips and the sizes' pixels side by side; an empty
// list gives an empty string.
std::string Describe(const QList<TextCut>& cuts) {
    QString out;
    for (const TextCut& c : cuts)
        out += QStringLiteral("  %1 \"%2\": needs %3 x %4 px, has %5 x %6\n")
                   .arg(c.Control, c.Text)
                   .arg(c.Needed.width())
                   .arg(c.Needed.height())
                   .arg(c.Available.width())
                   .arg(c.Available.height());
    return out.toStdString();
}
