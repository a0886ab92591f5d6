/*
 * Lets tests run real components and a real processor: it paints components into images and
 * measures them, feeds mouse and key events into a window's peer, and records what the processor
 * reports to its host. The temporary home and the X11 preparation act on the whole process and
 * have to come before JUCE starts. An input test then hands its top-level component to a
 * DesktopDriver, whose mouse methods go through send and share one artificial clock, so events
 * keep their order and spacing however slow the machine is. Whatever JUCE defers to its message
 * loop happens only once pump runs it.
 */
#include "tests/ui/UiHarness.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>

namespace veltrane::test
{

// Paints the component and its children into a fresh image, with no window needed. Sizes are
// rounded, so a width of 186 at 0.75 gives 139.5 and then 140 pixels, and an empty component still
// yields a 1 x 1 image. A software image keeps the result independent of the platform's native
// drawing.
juce::Image snapshot (juce::Component& component, float scale, juce::Colour background)
{
    const int w = juce::jmax (1, juce::roundToInt ((float) component.getWidth() * scale));
    const int h = juce::jmax (1, juce::roundToInt ((float) component.getHeight() * scale));
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // Filled before the scale is applied, so the background reaches the last pixel even where
    // rounding made the image slightly larger than the scaled component.
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

// Writes a PNG into the folder named by VELTRANE_SHOTS. An empty File comes back when the variable
// is unset or empty, or when opening or writing fails; callers may ignore it, as saveShots does.
juce::File saveShot (const juce::Image& image, const juce::String& name)
{
    const auto* dir = std::getenv ("VELTRANE_SHOTS");
    if (dir == nullptr || *dir == 0)
        return {};
    const juce::File folder (juce::String::fromUTF8 (dir));
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // FileOutputStream continues at the end of an existing file, so without this a second run
    // would put the new picture behind the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        return {};
    return file;
}

void saveShots (juce::Component& component, const juce::String& name, std::initializer_list<float> scales,
                juce::Colour background)
{
    // The scale goes into the name as a percentage, so 1.25 gives "name@125". Painting happens at
    // each scale even when no folder is named; only the writing is skipped.
    for (auto s : scales)
        saveShot (snapshot (component, s, background), name + "@" + juce::String (juce::roundToInt (s * 100.0f)));
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // Pictures of different sizes cannot be compared pixel by pixel, so the larger area counts as
    // entirely different.
    if (a.getBounds() != b.getBounds())
        return juce::jmax (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());
    // Mapping both images once avoids the per-pixel mapping that getPixelAt does.
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += pa.getPixelColour (x, y) != pb.getPixelColour (x, y) ? 1 : 0;
    return n;
}

// Finds the smallest rectangle holding the pixels that stand out from the background. A pixel
// counts when its most different channel, alpha included, is off by more than the tolerance; with
// tolerance 0 any difference counts.
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background,
                                int tolerance)
{
    // Pixel reads through BitmapData are not range-checked for callers, so the area is cut to the
    // image first.
    area = area.getIntersection (image.getBounds());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // The bounds start inside out, so the first hit sets all four: a single pixel at (5, 7) makes
    // x0 = x1 = 5 and y0 = y1 = 7.
    int x0 = area.getRight(), y0 = area.getBottom(), x1 = area.getX() - 1, y1 = area.getY() - 1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            const int d = juce::jmax (std::abs (c.getRed() - background.getRed()),
                                      std::abs (c.getGreen() - background.getGreen()),
                                      std::abs (c.getBlue() - background.getBlue()),
                                      std::abs (c.getAlpha() - background.getAlpha()));
            if (d > tolerance)
            {
                x0 = juce::jmin (x0, x);
                y0 = juce::jmin (y0, y);
                x1 = juce::jmax (x1, x);
                y1 = juce::jmax (y1, y);
            }
        }
    // Still inside out means no hit, or an empty area. Checking x is enough because both axes are
    // updated together.
    if (x1 < x0)
        return {};
    // The last column and row belong to the result, hence the + 1: that single pixel comes out as
    // 1 x 1.
    return { x0, y0, x1 - x0 + 1, y1 - y0 + 1 };
}

// Redirects HOME and XDG_CONFIG_HOME to a new private folder until this object is destroyed. It
// must exist before anything looks up and remembers the user's folders.
TemporaryHome::TemporaryHome()
{
    auto pattern = (std::filesystem::temp_directory_path() / "veltrane-ui-home-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs the string's own buffer, and pattern
    // holds the real path afterwards.
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort(); // never fall back to the real home folder
    path = pattern;
    if (const auto* old = std::getenv ("HOME"))
    {
        // Copied before setenv, which may invalidate the pointer getenv returned. The flag keeps a
        // variable that was unset apart from one that was set but empty.
        previous = old;
        hadPrevious = true;
    }
    setenv ("HOME", path.c_str(), 1);
    // The editor's settings follow XDG_CONFIG_HOME when it is set.
    if (const auto* old = std::getenv ("XDG_CONFIG_HOME"))
    {
        previousConfig = old;
        hadPreviousConfig = true;
    }
    setenv ("XDG_CONFIG_HOME", (path + "/.config").c_str(), 1);
}

TemporaryHome::~TemporaryHome()
{
    if (hadPrevious)
        setenv ("HOME", previous.c_str(), 1);
    else
        unsetenv ("HOME");
    if (hadPreviousConfig)
        setenv ("XDG_CONFIG_HOME", previousConfig.c_str(), 1);
    else
        unsetenv ("XDG_CONFIG_HOME");
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do; a leftover folder does not fail the run.
    std::error_code ignored;
    std::filesystem::remove_all (path, ignored);
}

// JUCE 7 looks the window-manager atoms up without creating them and then sets
// WM_PROTOCOLS unconditionally: on a bare Xvfb with no window manager that is a
// BadAtom error that ends the process. Creating the atoms first makes the first
// window work. The connection stays open: an X server resets, forgetting its
// atoms, when its last client leaves. Must run before JUCE opens its display.
//
// Tests also run in parallel processes on one server, and JUCE walks the window
// tree, other processes' windows included: a window closing in between makes the
// server answer BadWindow, which Xlib's default handler turns into an exit. JUCE
// installs an ignoring handler only in standalone apps; the tests do the same.
namespace
{
void* keptDisplay = nullptr; // reachable, so not a leak: it lives as long as the process
// Xlib ignores the returned value. Untyped pointers stand in for its own types, so no X11 header
// is needed.
int ignoreXError (void*, void*) { return 0; }
} // namespace

void prepareWindowSystem()
{
    // A static initialiser runs once per process, so repeated calls open no second connection, and
    // a failed attempt is not repeated either. The library is loaded at run time and stays loaded,
    // since the open display depends on it; where it is absent, nothing is prepared.
    static const bool done = [] {
        auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return false;
        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
        auto open = (OpenDisplay) dlsym (x11, "XOpenDisplay");
        auto intern = (InternAtom) dlsym (x11, "XInternAtom");
        if (open == nullptr || intern == nullptr)
            return false;
        // Installed before the first connection, so it already covers errors on that one.
        if (auto setHandler = (SetErrorHandler) dlsym (x11, "XSetErrorHandler"))
            setHandler (ignoreXError);
        // A null name selects the display given by the DISPLAY variable.
        keptDisplay = open (nullptr);
        if (keptDisplay == nullptr)
            return false;
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE" })
            intern (keptDisplay, name, 0);
        return true;
    }();
    juce::ignoreUnused (done);
}

// Turns the component into a borderless desktop window at the origin and lets the message loop run
// until it has settled. The clock starts at the real time but afterwards advances only with the
// events sent.
DesktopDriver::DesktopDriver (juce::Component& topLevel)
    : top (&topLevel), clock (juce::Time::currentTimeMillis())
{
    // A real pointer over the window would send its own enter and move events.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        juce::Desktop::setMousePosition (display->totalArea.getBottomRight() - juce::Point<int> (1, 1));
    topLevel.setTopLeftPosition (0, 0);
    topLevel.addToDesktop (0);
    topLevel.setVisible (true);
    pump (30);
}

DesktopDriver::~DesktopDriver()
{
    // The modifiers are global to JUCE; left set, they would reach the next test.
    juce::ModifierKeys::currentModifiers = {};
    // A test may delete its component before the driver goes, in which case top reads as null.
    if (top != nullptr && top->isOnDesktop())
        top->removeFromDesktop();
}

// Needs top to be alive and on the desktop, as the constructor leaves it; a test that removes the
// window can send no more events.
juce::ComponentPeer& DesktopDriver::peer() const
{
    jassert (top != nullptr);
    auto* p = top->getPeer();
    jassert (p != nullptr);
    return *p;
}

// Events enter at the window, so a point inside a child is converted to the top-level component's
// coordinates; JUCE then finds the child under it by itself.
juce::Point<float> DesktopDriver::toPeer (juce::Component& target, juce::Point<float> p) const
{
    return &target == top.getComponent() ? p : top->getLocalPoint (&target, p);
}

// The common path for pointer events. Each one is 16 ms later than the one before, about a frame
// at 60 Hz, so times always increase.
void DesktopDriver::send (juce::Component& target, juce::Point<float> p, juce::ModifierKeys mods)
{
    clock += 16;
    // Some code asks for the current modifiers instead of reading the event, so the global copy
    // has to agree before the event is delivered.
    juce::ModifierKeys::currentModifiers = mods;
    peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, toPeer (target, p), mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             clock);
}

void DesktopDriver::move (juce::Component& target, juce::Point<float> p, juce::ModifierKeys mods)
{
    send (target, p, mods.withoutMouseButtons());
}

void DesktopDriver::down (juce::Component& target, juce::Point<float> p, juce::ModifierKeys mods)
{
    // The pointer arrives first without a button, so the target gets its enter and hover events
    // before the press, as with a real mouse.
    move (target, p, mods);
    send (target, p, mods.withFlags (juce::ModifierKeys::leftButtonModifier));
}

void DesktopDriver::drag (juce::Component& target, juce::Point<float> p, juce::ModifierKeys mods)
{
    send (target, p, mods.withFlags (juce::ModifierKeys::leftButtonModifier));
}

void DesktopDriver::up (juce::Component& target, juce::Point<float> p, juce::ModifierKeys mods)
{
    // JUCE tells presses and releases from the change in button flags between events, so a release
    // is simply an event without them.
    send (target, p, mods.withoutMouseButtons());
}

void DesktopDriver::click (juce::Component& target, juce::Point<float> p, juce::ModifierKeys mods)
{
    // Jumping the clock avoids a real wait: the press falls outside the double-click time of
    // whatever came before.
    clock += 2 * juce::MouseEvent::getDoubleClickTimeout(); // not part of an earlier click
    down (target, p, mods);
    up (target, p, mods);
}

void DesktopDriver::doubleClick (juce::Component& target, juce::Point<float> p, juce::ModifierKeys mods)
{
    click (target, p, mods);
    // No jump here: the second press comes 48 ms after the first on the driver's clock, close
    // enough to count as a double click.
    down (target, p, mods);
    up (target, p, mods);
}

void DesktopDriver::dragBy (juce::Component& target, juce::Point<float> from, juce::Point<float> delta, int steps,
                            juce::ModifierKeys mods)
{
    clock += 2 * juce::MouseEvent::getDoubleClickTimeout();
    down (target, from, mods);
    // Moves in equal parts: with 4 steps the pointer stops at 1/4, 2/4, 3/4 and the full delta.
    // The last drag is already at the end point, so the release adds no movement.
    for (int i = 1; i <= steps; ++i)
        drag (target, from + delta * ((float) i / (float) steps), mods);
    up (target, from + delta, mods);
}

void DesktopDriver::wheel (juce::Component& target, juce::Point<float> p, float deltaY, bool reversed,
                           juce::ModifierKeys mods)
{
    send (target, p, mods); // a held button stays held: the wheel lands in the running drag
    clock += 16;
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    // Neither smooth nor inertial: the event looks like a notch of an ordinary wheel, not a
    // trackpad scroll.
    details.isSmooth = false;
    details.isInertial = false;
    peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, toPeer (target, p), clock, details);
}

// Delivers a key to the window, which passes it to the focused component, so focus must be set
// first. The result says whether anything used the key. Modifiers are empty afterwards, whatever
// they were before.
bool DesktopDriver::key (const juce::KeyPress& press)
{
    juce::ModifierKeys::currentModifiers = press.getModifiers();
    const bool used = peer().handleKeyPress (press);
    juce::ModifierKeys::currentModifiers = {};
    return used;
}

void DesktopDriver::type (const juce::String& text)
{
    // Each character is sent as its own key press with the character as its text, which is what
    // text fields insert.
    for (auto c : text)
        key (juce::KeyPress ((int) c, {}, c));
}

// Focus may be granted late or taken by another window, so it is requested up to 100 times with 10
// ms of message loop after each failure, about a second in all. Returns whether the component has
// it in the end.
bool DesktopDriver::focus (juce::Component& c)
{
    for (int i = 0; i < 100 && ! c.hasKeyboardFocus (false); ++i)
    {
        c.grabKeyboardFocus();
        if (! c.hasKeyboardFocus (false))
            pump (10);
    }
    return c.hasKeyboardFocus (false);
}

// Must be called on the message thread. It runs the loop for the given time, delivering timers,
// async updates and repaints.
void DesktopDriver::pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Listens for as long as it exists and keeps only a reference, so the processor has to outlive it.
HostRecorder::HostRecorder (juce::AudioProcessor& p) : processor (p)
{
    processor.addListener (this);
}

HostRecorder::~HostRecorder()
{
    processor.removeListener (this);
}

void HostRecorder::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    ++changes;
    lastIndex = index;
    // The value arrives normalised, 0 to 1, and not in the parameter's own unit.
    lastValue = value;
}

void HostRecorder::clear()
{
    changes = gestureBegins = gestureEnds = 0;
    // -1 means no change since the last clear; lastValue keeps its old content and means nothing
    // until lastIndex is set again.
    lastIndex = -1;
}

ProcessorFixture::ProcessorFixture()
    : processor (std::make_unique<VeltraneProcessor>()),
      host (std::make_unique<HostRecorder> (*processor))
{
}

ProcessorFixture::~ProcessorFixture()
{
    // The recorder unregisters itself in its destructor, so it must go while the processor is
    // still there.
    host.reset();
    processor.reset();
}

// The id must name an existing parameter; a null lookup stops at the assertion in debug builds.
juce::RangedAudioParameter& ProcessorFixture::param (const juce::String& id)
{
    auto* p = processor->apvts.getParameter (id);
    jassert (p != nullptr);
    return *p;
}

// Returns the value in the parameter's own unit, such as dB or a type index, converted from the
// normalised one it stores.
float ProcessorFixture::value (const juce::String& id)
{
    auto& p = param (id);
    return p.convertFrom0to1 (p.getValue());
}

// Takes the parameter's own unit. The host is notified, so a recorder counts the change, but no
// gesture is begun or ended; gesture counts in tests therefore come from the component under test.
void ProcessorFixture::set (const juce::String& id, float realValue)
{
    auto& p = param (id);
    p.setValueNotifyingHost (p.convertTo0to1 (realValue));
}

} // namespace veltrane::test
