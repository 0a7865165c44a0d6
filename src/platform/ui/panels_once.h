#pragma once
// Line edits whose panels (the base and the frame around it), push and tool buttons whose
// panels and labels whose texts are drawn once and copied.
//
// Fusion draws a line edit's frame as an anti-aliased rounded outline with an inner shadow
// line, through the raster engine's cosmetic stroker, which hands each pixel of a line drawn
// leftwards or upwards to the blend function on its own: a quarter of a million instructions a
// box, the largest part of a form's first paint. Yet a form shows the same few panels many times: boxes of the same size, state and
// palette on the same background. A box given to `draw_panel_once` draws its panel as Fusion
// draws it into an image of its size laid first with the colour that lies under it, keeps the
// image (for the program's run, by size, state, palette and that colour) and copies it where
// the same panel stands on the same colour; a label's text likewise, by its text, font, pen and
// settings. The copy is what drawing would have left, pixel for
// pixel: the same drawing on the same pixels. Where that cannot be known the panel is drawn as
// ever: a background that is not one colour under the box, a painter that is not the raster
// engine's straight onto an image of 32 bits a pixel, a transformation other than a whole-pixel
// shift, a scaled screen, other composition or opacity, a base that is not one colour. The text
// and the cursor are drawn as ever over the panel.
//
// Only under the application's own Fusion style with no style sheet (of the application or the
// box): there the box takes a style that hands everything to a Fusion of its own but the panel.
// A combo box does not take that style (its change of style makes its list's popup at once,
// which costs more than its frame's drawing): its own paint hands its frame and button to
// `draw_combo_box_once` instead.

class QComboBox;
class QPainter;
class QStyleOptionComboBox;
class QWidget;

namespace qaltin::ui {

// Gives a line edit or a push or tool button its panel, or a label its text, drawn once; one
// under another style or a style sheet, or another kind of widget, is left as it is. False
// when it was left.
bool draw_panel_once(QWidget* box);
// A combo box's frame and button (QStyle::CC_ComboBox) for the box's option, drawn once and
// copied as the panels are, or drawn by the box's style where that cannot be known.
void draw_combo_box_once(QPainter& painter, const QStyleOptionComboBox& option, const QComboBox* box);
// How many panels were copied from kept images in the program's run.
long copied_panels();

}  // namespace qaltin::ui
