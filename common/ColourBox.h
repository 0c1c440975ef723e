#pragma once
// A colour box: a sunken panel whose background is a stored colour
// (0x00BBGGRR, or a system colour), with an optional read-only box beside it
// that shows the colour in hexadecimal. A click, or Space when the box has the
// focus (Tab reaches it), opens the colour chooser.

#include <QFrame>
#include <cstdint>

class QLineEdit;

class ColourBox : public QFrame {
    Q_OBJECT
public:
    explicit ColourBox(QWidget* parent, QLineEdit* hexBox = nullptr);

    int32_t Colour() const { return colour_; }
    // Sets the background and the hexadecimal box's text.
    void SetColour(int32_t colour);
    // Sets the background only: the hexadecimal box keeps its text (the skin
    // editor shows a switched-off group in button face, its colour text kept).
    void SetBoxColour(int32_t colour);
    QLineEdit* HexBox() const { return hexBox_; }

    // The colour chooser owned by the box's window, starting at the box's
    // colour. True when a colour was chosen (the box then shows it).
    bool ChooseColour();

signals:
    // A colour was chosen with a click on the box.
    void colourChosen(int32_t colour);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* hexBox_;
    int32_t colour_ = 0x00FFFFFF;
};

// The read-only hexadecimal box that goes beside a colour box: right-aligned,
// "FFFFFF" at first, in the code face at 9.75 points, and with no length limit,
// so the eight digits of a system colour ("8000000F") are never cut.
QLineEdit* MakeHexBox(QWidget* parent);
