/*
 * Shows and edits one band's type parameter. Edits from the menu, wheel, keys and accessibility
 * all end in apply, which writes the parameter but leaves the displayed type alone. The parameter
 * attachment then calls typeChanged, which refreshes the type, its texts and the tooltip and
 * repaints, so host automation takes the same path back. Whether the picker looks hot, and which
 * second line it shows, is worked out at paint time from the type and the gain written from
 * outside.
 */
#include "ui/TypePicker.h"

#include "dsp/SaturationTypes.h"
#include "plugin/EditorFace.h"
#include "ui/ControlAccessibility.h"
#include "ui/Controls.h"
#include "ui/LookAndFeel.h"
#include "ui/TowerColours.h"

namespace veltrane::ui
{

namespace
{
// The result can index kTags and kSaturationTypes: -1 becomes 0, and anything above kCleanType
// becomes kCleanType.
int clampType (int t) noexcept { return juce::jlimit (0, kCleanType, t); }

// Every band needs a type parameter under this id; the assertion checks it in debug builds only.
juce::RangedAudioParameter& typeParameter (juce::AudioProcessorValueTreeState& state, int band)
{
    auto* p = state.getParameter (params::bandId (band, "type"));
    jassert (p != nullptr);
    return *p;
}
} // namespace

juce::String dotted (const juce::String& a, const juce::String& b)
{
    return a + juce::String::fromUTF8 (" \xc2\xb7 ") + b;
}

juce::String tagFor (int type)
{
    return juce::String::fromUTF8 (kTags[clampType (type)]);
}

//==============================================================================
TypeItem::TypeItem (int t, juce::Colour colour, bool isSelected)
    : type (clampType (t)), bandColour (colour), selected (isSelected)
{
}

void TypeItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    // paint relies on this height: the 28-unit tile sits at y = 6, which leaves 6 below it, and
    // the two text lines have fixed positions as well.
    idealWidth = 270;
    idealHeight = 40;
}

void TypeItem::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const bool clean = type == kCleanType;

    if (isItemHighlighted())
        g.fillAll (bandColour.withAlpha ((juce::uint8) 0x38));

    if (selected)
    {
        // The bar marks the current type, apart from the highlight fill, which follows the pointer
        // or keyboard; a row can show both.
        g.setColour (bandColour);
        g.fillRoundedRectangle (2.5f, h / 2.0f - 12.0f, 3.0f, 24.0f, 1.5f);
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0D));
    g.fillRoundedRectangle (12.0f, 6.0f, 28.0f, 28.0f, 7.0f);
    drawTransferGlyph (g, { 16.0f, 10.0f, 20.0f, 20.0f }, type, clean ? kCoolGlyph : kHotGlyph, 1.5f);

    g.setColour (selected ? bandColour.brighter (0.6f) : colours::text);
    g.setFont (uiFont (13.5f, Weight::demiBold));
    g.drawText (kSaturationTypes[type].name, juce::Rectangle<float> (50.0f, 4.0f, w - 56.0f, 18.0f),
                juce::Justification::centredLeft, false);

    g.setColour (clean ? colours::label : colours::amber.withAlpha ((juce::uint8) 0xD9));
    g.setFont (uiFont (11.0f, Weight::medium));
    g.drawText (tagFor (type), juce::Rectangle<float> (50.0f, 21.0f, w - 56.0f, 14.0f),
                juce::Justification::centredLeft, false);
}

//==============================================================================
TypePicker::TypePicker (juce::AudioProcessorValueTreeState& s, int band)
    : state (s), bandIndex (juce::jlimit (0, params::numBands - 1, band)),
      bandColour (colours::gradientAt ((float) bandIndex * 0.25f)),
      nameFont (uiFont (12.5f, Weight::demiBold)), tagFont (uiFont (11.0f, Weight::medium))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (typeParameter (state, bandIndex).getName (100));
    // The callback captures this, which holds because the picker owns the attachment and destroys
    // it along with itself.
    attachment = std::make_unique<juce::ParameterAttachment> (
        typeParameter (state, bandIndex), [this] (float v) { typeChanged (v); });
    // Runs typeChanged once now, so that the name, tag and tooltip are filled before the first
    // paint; otherwise they would stay empty until the parameter changed.
    attachment->sendInitialUpdate();
}

void TypePicker::typeChanged (float value)
{
    // The parameter delivers a float, so it is rounded to the nearest index before the clamp.
    type = clampType (juce::roundToInt (value));
    const auto& info = kSaturationTypes[type];
    name = juce::String::fromUTF8 (info.name);
    tag = tagFor (type);
    setTooltip (name + ": " + juce::String::fromUTF8 (info.description) + ". Alt/Shift while choosing: every band");
    repaint();
}

bool TypePicker::isHot() const noexcept
{
    // A gain of exactly 0 is not hot, and the clean type never is, however large the boost.
    return gain > 0.0f && type != kCleanType;
}

const juce::String& TypePicker::secondLine() const noexcept
{
    // Static because the method returns a reference, which has to outlive the call.
    static const auto cut = dotted ("cut", "clean");
    // A slight cut keeps the tag: -0.04 dB still shows it, -0.1 dB shows the cut text.
    return gain < -0.05f ? cut : tag;
}

void TypePicker::apply (int newType, bool allBands)
{
    // Clamped once here, so callers may pass any index.
    const auto t = (float) clampType (newType);
    const int first = allBands ? 0 : bandIndex;
    const int last = allBands ? params::numBands - 1 : bandIndex;

    for (int b = first; b <= last; ++b)
    {
        auto& p = typeParameter (state, b);
        p.beginChangeGesture();
        // The host works in 0..1, so the index goes through the parameter's own range first.
        p.setValueNotifyingHost (p.convertTo0to1 (t));
        p.endChangeGesture();
    }
}

juce::PopupMenu TypePicker::buildMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSectionHeader ("Saturation   (Alt/Shift: all bands)");

    // Ids start at 1 because a menu closed without a choice returns 0; menuResult takes the 1 off
    // again.
    for (int t = 0; t <= kCleanType; ++t)
        menu.addCustomItem (t + 1, std::make_unique<TypeItem> (t, bandColour, t == type), nullptr,
                            juce::String::fromUTF8 (kSaturationTypes[t].name));
    return menu;
}

void TypePicker::showMenu()
{
    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth());
    // The menu is asynchronous, so the picker can be deleted before the result arrives; the
    // SafePointer is then null and the choice is dropped.
    buildMenu().showMenuAsync (options, [safe = juce::Component::SafePointer<TypePicker> (this)] (int result) {
        // The modifiers count as they are when the choice arrives, not when the menu opened.
        if (safe != nullptr)
            safe->menuResult (result, juce::ModifierKeys::getCurrentModifiersRealtime());
    });
}

void TypePicker::menuResult (int result, juce::ModifierKeys modifiers)
{
    // Valid results are 1 to kCleanType + 1; result 1 is type 0.
    if (result <= 0 || result > kCleanType + 1)
        return;
    const bool allBands = modifiers.isShiftDown() || modifiers.isAltDown() || modifiers.isCommandDown();
    apply (result - 1, allBands);
}

//==============================================================================
void TypePicker::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto w = bounds.getWidth(), h = bounds.getHeight();
    const bool hot = isHot();

    if (hot)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x21FF8C30), 0.0f, 0.0f,
                                                 juce::Colour (0x08FF8C30), 0.0f, h, false));
        g.fillRoundedRectangle (bounds, 10.0f);
        // Hovering only strengthens the outline; the fill depends on hot alone.
        g.setColour (kHotEdge.withAlpha ((juce::uint8) (hovered ? 0xCC : 0x8C)));
    }
    else
    {
        g.setColour (colours::well);
        g.fillRoundedRectangle (bounds, 10.0f);
        g.setColour (colours::edgeBase.withAlpha ((juce::uint8) (hovered ? 0x4C : 0x24)));
    }
    g.drawRoundedRectangle (bounds.reduced (0.5f), 10.0f, 1.0f);

    // Centres the 26-unit tile: at h = 36 it starts at 5, and the 20-unit glyph, inset by 3, at 8.
    const auto y0 = (h - 26.0f) / 2.0f;
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0A));
    g.fillRoundedRectangle (8.0f, y0, 26.0f, 26.0f, 7.0f);
    drawTransferGlyph (g, { 11.0f, y0 + 3.0f, 20.0f, 20.0f }, type, hot ? kHotGlyph : kCoolGlyph, 1.6f);

    g.setColour (colours::text);
    g.setFont (nameFont);
    g.drawText (name, juce::Rectangle<float> (42.0f, 4.0f, w - 62.0f, 15.0f), juce::Justification::centredLeft, false);

    g.setColour (hot ? colours::amber : colours::label);
    g.setFont (tagFont);
    g.drawText (secondLine(), juce::Rectangle<float> (42.0f, 18.0f, w - 60.0f, 14.0f),
                juce::Justification::centredLeft, false);

    g.setColour (colours::label);
    g.fillPath (arrow);
}

// The arrow depends on the size alone, so it is built here and paint just fills it. It points
// down, 8 wide and 5 high, and ends 9 units from the right edge.
void TypePicker::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    arrow.clear();
    arrow.addTriangle (w - 17.0f, h / 2.0f - 2.0f, w - 9.0f, h / 2.0f - 2.0f, w - 13.0f, h / 2.0f + 3.0f);
}

void TypePicker::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void TypePicker::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void TypePicker::mouseDown (const juce::MouseEvent&)
{
    showMenu();
}

void TypePicker::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const auto steps = wheelSteps (wheel);
    // Zero has to leave here, or the test below would take it for a step down.
    if (steps == 0.0f)
        return;
    // One type per event however far the wheel went; up is the previous type.
    step (steps > 0.0f ? -1 : 1);
}

void TypePicker::step (int direction)
{
    // Clamping before the comparison makes the ends hold: at type 0 a step of -1 gives 0 again,
    // and no gesture reaches the host.
    const int next = clampType (type + direction);
    if (next != type)
        apply (next, false);
}

bool TypePicker::keyPressed (const juce::KeyPress& key)
{
    // Handled before the base class sees the key: right moves to the next type, whereas up in act
    // moves to the previous one.
    if (key.isKeyCode (juce::KeyPress::rightKey) || key.isKeyCode (juce::KeyPress::leftKey))
    {
        step (key.isKeyCode (juce::KeyPress::rightKey) ? 1 : -1);
        return true;
    }
    return KeyControl::keyPressed (key);
}

// Up is the previous type, as on the wheel.
bool TypePicker::act (KeyAction action, const juce::ModifierKeys&)
{
    switch (action)
    {
        case KeyAction::raise: step (-1); break;
        case KeyAction::lower: step (1); break;
        // A jump of the full range reaches the end from any type, since step clamps it: from type
        // 3, 3 - kCleanType becomes 0.
        case KeyAction::toStart: step (-kCleanType); break;
        case KeyAction::toEnd: step (kCleanType); break;
        case KeyAction::reset:
        {
            // The default is stored as 0..1 and is turned back into an index for apply. Unlike
            // step, this writes even when the type is already the default.
            auto& p = typeParameter (state, bandIndex);
            apply (juce::roundToInt (p.convertFrom0to1 (p.getDefaultValue())), false);
            break;
        }
        case KeyAction::activate: showMenu(); break;
        // False reports the key as not handled; the other actions return true, even when a step at
        // either end changes nothing.
        case KeyAction::none: return false;
    }
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> TypePicker::createAccessibilityHandler()
{
    auto open = [this] { showMenu(); };
    // A value set through accessibility is a type index, rounded and applied to this band only;
    // press and showMenu both open the menu.
    return parameterAccessibility (
        *this, typeParameter (state, bandIndex), juce::AccessibilityRole::comboBox,
        [this] (double v) { apply (juce::roundToInt (v), false); },
        juce::AccessibilityActions()
            .addAction (juce::AccessibilityActionType::press, open)
            .addAction (juce::AccessibilityActionType::showMenu, open));
}

} // namespace veltrane::ui
