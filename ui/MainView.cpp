/*
 * Builds and connects the editor's panels and animates them from one timer. On each tick the graph
 * advances first, because updateReadouts then copies heat, level and amplitude from it and smooths
 * the meter values into `readouts`, from which the towers are refreshed. The orbit gets the
 * selected band's readout when it differs enough from what is shown. Selections made on a tower or
 * in the graph meet in setSelectedBand, which keeps the towers, graph, glow and orbit on the same
 * band.
 */
#include "ui/MainView.h"

#include "dsp/HarmonicEq.h"
#include "plugin/EditorFace.h"
#include "ui/LookAndFeel.h"
#include "ui/MainMenu.h"
#include "ui/Settings.h"
#include "ui/TickMath.h"

#include <cmath>

namespace veltrane::ui
{
namespace
{
constexpr const char* orbitTooltip = "Harmonics H2 to H5 of the selected band, measured relative to its fundamental";

// Selection glow: ring k = 1..10, fading outwards.
constexpr juce::uint8 glowAlpha[10] { 0x0C, 0x0A, 0x09, 0x08, 0x07, 0x06, 0x05, 0x03, 0x02, 0x01 };

juce::Rectangle<int> towerBounds (int band)
{
    // Towers are 186 wide and start every 194, which leaves gaps of 8. Band 4 starts at 16 + 776 =
    // 792 and ends at 978, 8 before the air tower.
    return { 16 + 194 * band, 448, 186, 388 };
}

float denormalised (const juce::RangedAudioParameter* parameter)
{
    // Gives the value in the parameter's own units; a parameter that was not found reads as 0.
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}

bool orbitCollapsedSetting()
{
    juce::PropertiesFile file (settings::options());
    // Without a stored choice the orbit starts expanded.
    return file.getBoolValue ("orbitCollapsed", false);
}
} // namespace

// Members are built in the order the class declares them. graph comes before graphNodes, which is
// given it, and face comes after the panels, so the initialisers use f instead.
MainView::MainView (EditorFace& f)
    : header (f),
      graph (f),
      graphNodes (graph, f.parameters()),
      airTower (f.parameters()),
      bottomBar (f.parameters()),
      face (f)
{
    orbit.setTooltip (orbitTooltip);

    for (int band = 0; band < 5; ++band)
    {
        towers[(size_t) band] = std::make_unique<BandTower> (f.parameters(), band);
        towers[(size_t) band]->onSelect = [this] (int b) { setSelectedBand (b); };
        addAndMakeVisible (*towers[(size_t) band]);
    }

    addAndMakeVisible (header);
    addAndMakeVisible (graph);
    addAndMakeVisible (airTower);
    addAndMakeVisible (bottomBar);
    addAndMakeVisible (orbit);      // it floats over the graph,
    addAndMakeVisible (graphNodes); // and the graph's nodes over it

    const bool collapsed = orbitCollapsedSetting();
    // The stored state is applied before onToggle is assigned, so restoring it cannot reach the
    // lambda that saves it.
    if (collapsed != orbit.isCollapsed())
        orbit.setCollapsed (collapsed);
    // An expanded orbit gets its size here, because resized() sets only its position.
    if (! orbit.isCollapsed())
        orbit.setSize (HarmonicOrbit::expandedWidth, HarmonicOrbit::expandedHeight);

    orbit.onToggle = [] (bool isCollapsed) { settings::save ("orbitCollapsed", isCollapsed); };
    graph.onSelect = [this] (int band) { setSelectedBand (band); };
    graph.onLiftMoved = [this] (juce::Rectangle<float> area) { fadeOrbitOver (area); };
    // A node drawn over the orbit can be grabbed there too, even on the collapsed bar.
    orbit.letsThrough = [this] (juce::Point<float> p) {
        // The sum turns a point of the orbit into one of the graph: with the orbit at (12, 36)
        // inside the graph, (10, 10) becomes (22, 46).
        return graph.nodeAt (p + (orbit.getPosition() - graph.getPosition()).toFloat(), 16.0f) >= 0;
    };
    header.onMenu = [this] (juce::Rectangle<int> area) { showMainMenu (area); };
    header.onSavePreset = [this] { showSaveDialog(); };
    header.onScaleChosen = [this] (float scale) { passScaleOn (scale); };

    auto& state = f.parameters();
    // The parameters are looked up once, so that a tick needs no search by id.
    driveMode = state.getParameter ("drive_mode");
    for (int band = 0; band < 5; ++band)
    {
        bandGain[(size_t) band] = state.getParameter (params::bandId (band, "gain"));
        bandType[(size_t) band] = state.getParameter (params::bandId (band, "type"));
        bandOn[(size_t) band] = state.getParameter (params::bandId (band, "on"));
    }

    // Opaque tells JUCE that paint covers the whole view, so nothing behind it is drawn. The
    // background fill must keep reaching every edge.
    setOpaque (true);
    // setSize calls resized() at once, which uses every tower, so it has to come after the loop
    // that creates them.
    setSize (designWidth, designHeight);

    // setSelectedBand (0) would return early, as selectedBand already is 0, so the first tower is
    // marked by hand.
    towers[0]->setSelected (true);
    towers[0]->fader.setSelected (true);

    keyboard.setOrder ({ &header, &graphNodes, &orbit, towers[0].get(), towers[1].get(), towers[2].get(), towers[3].get(),
                         towers[4].get(), &airTower, &bottomBar });

    updateReadouts();

    // Set just before the timer starts, so that the first tick measures from here and not from 0.
    lastTickMs = juce::Time::getMillisecondCounterHiRes();
    startTimer (tickIntervalMs);
}

MainView::~MainView()
{
    stopTimer();
    // The dialog is no child of the view and would outlive it. If its callback still runs later,
    // it finds the view gone and does nothing.
    if (auto* dialog = saveDialog.getComponent())
        delete dialog;
}

void MainView::setOrbitCollapsed (bool collapsed)
{
    orbit.setCollapsed (collapsed);
    orbit.repaint();
}

void MainView::resized()
{
    header.setBounds (16, 10, 1168, 40);
    graph.setBounds (16, 58, 1168, 382);
    // With equal bounds, a point has the same coordinates in the graph and in the node layer.
    graphNodes.setBounds (graph.getBounds());
    orbit.setTopLeftPosition (graph.getX() + 12, graph.getY() + 36);
    for (int band = 0; band < 5; ++band)
        towers[(size_t) band]->setBounds (towerBounds (band));
    airTower.setBounds (986, 448, 198, 388);
    bottomBar.setBounds (16, 844, 1168, 46);
}

void MainView::paint (juce::Graphics& g)
{
    fillFrame (g, getLocalBounds().toFloat(), 0.0f);

    // The rings lie on and outside the tower's edge: a repaint inside the tower
    // (its scope moves on every tick) or away from it has none to draw.
    const auto clip = g.getClipBounds();
    // The inset of 2 leaves room for ring 1: its 2.2 wide stroke is centred 0.4 above the tower's
    // top edge and so reaches 0.7 inside.
    if (! clip.intersects (glowArea (selectedBand)) || towerBounds (selectedBand).reduced (2).contains (clip))
        return;

    // Rings grow outwards and 0.7 units further down per step, so the glow hangs below the tower.
    const auto colour = colours::gradientAt ((float) selectedBand * 0.25f);
    const auto tower = towerBounds (selectedBand).toFloat();
    for (int k = 1; k <= 10; ++k)
    {
        // Ring 10 lies 11 outside at the sides, 4 above and 22 - 4 = 18 below. Half the stroke
        // makes that 12.1, 5.1 and 19.1, within the 14, 14 and 20 of glowArea. Wider rings need a
        // larger glowArea, or their outer parts are left behind when the selection moves.
        const float grow = 1.1f * (float) k;
        const juce::Rectangle<float> ring (tower.getX() - grow, tower.getY() - 0.4f * (float) k,
                                           std::max (0.0f, tower.getWidth() + 2.0f * grow),
                                           std::max (0.0f, tower.getHeight() + 2.0f * grow));
        g.setColour (colour.withAlpha (glowAlpha[k - 1]));
        g.drawRoundedRectangle (ring, 16.0f + (float) k, 2.2f);
    }
}

void MainView::fadeOrbitOver (juce::Rectangle<float> liftedArea)
{
    // While the pointer is on a node under the orbit, or one is dragged there,
    // the orbit steps back so that the curve around the node shows.
    constexpr float fadedAlpha = 0.2f;
    // The area comes in the graph's coordinates and is moved into the view's, where the orbit's
    // bounds lie. An empty area intersects nothing and so restores full opacity.
    const bool covered = liftedArea.translated ((float) graph.getX(), (float) graph.getY()).intersects (orbit.getBounds().toFloat());
    orbit.setAlpha (covered ? fadedAlpha : 1.0f);
}

juce::Rectangle<int> MainView::glowArea (int band) const
{
    // A negative trim grows the rectangle: band 0 becomes x 2, y 434, 214 wide and 422 high.
    const auto tower = towerBounds (band);
    return tower.withTrimmedLeft (-14).withTrimmedRight (-14).withTrimmedTop (-14).withTrimmedBottom (-20).getIntersection (getLocalBounds());
}

void MainView::setSelectedBand (int band)
{
    band = juce::jlimit (0, 4, band);
    // This also ends a possible loop: selectedBand is set before the graph is told, so a call
    // coming back through onSelect stops here.
    if (band == selectedBand)
        return;

    // The first repaint removes the old glow, the second one below draws the new.
    repaint (glowArea (selectedBand));
    auto setFlags = [this] (int b, bool selected) {
        towers[(size_t) b]->setSelected (selected);
        towers[(size_t) b]->fader.setSelected (selected);
    };
    setFlags (selectedBand, false);
    selectedBand = band;
    setFlags (selectedBand, true);
    repaint (glowArea (selectedBand));

    // A NodeStop sets the graph's band itself before it calls onSelect, so the graph may already
    // be there.
    if (graph.getSelectedBand() != band)
        graph.setSelectedBand (band);
    // The orbit changes band now instead of on the next tick. This call also moves every band's
    // smoothing one step on.
    updateReadouts();
}

void MainView::showMainMenu (juce::Rectangle<int> screenArea)
{
    const MainMenuContext context { face, header, orbit, [this] { showSaveDialog(); },
                                    [this] (float scale) { passScaleOn (scale); } };
    // Without ui:: the name would find the member function, not the free one.
    ui::showMainMenu (*this, context, uiScale, screenArea);
}

void MainView::passScaleOn (float scale)
{
    if (onScaleChosen)
        onScaleChosen (scale);
}

void MainView::showSaveDialog()
{
    ui::showSaveDialog (*this, saveDialog, face, header);
}

void MainView::timerCallback()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    const float dt = tick::elapsedSeconds (now, lastTickMs);
    lastTickMs = now;
    tick (dt);
}

void MainView::tick (float dt)
{
    graph.advance (dt);
    updateReadouts();
    refreshTowers (dt);
    refreshAirTower (dt);
    header.refresh();
}

void MainView::refreshTowers (float dt)
{
    // Rounded, not truncated: a choice that comes back from 0..1 as 1.9999 must stay mode 2.
    const int mode = (int) std::lround (denormalised (driveMode));
    const float modeDrive = dsp::HarmonicEq::driveForMode (mode);
    for (int band = 0; band < 5; ++band)
    {
        const float gain = denormalised (bandGain[(size_t) band]);
        const float drive = modeDrive * dsp::HarmonicEq::boostFactor (gain);
        towers[(size_t) band]->refresh (readouts[(size_t) band], drive, dt);
    }
}

void MainView::refreshAirTower (float dt)
{
    airTower.showShimmer (tick::shimmerDb (Meters::read (face.readMeters().airLevel)), dt);
}

void MainView::updateReadouts()
{
    const auto& meters = face.readMeters();
    for (int band = 0; band < 5; ++band)
    {
        auto& r = readouts[(size_t) band];
        float sum = 0.0f;
        for (int h = 0; h < 4; ++h)
        {
            // The meters lie flat, four to a band: the last harmonic of band 2 is at 2 * 4 + 3 =
            // 11. Each smoothed value feeds its own next step, so bad input has to be caught
            // before it gets in.
            const float target = tick::sanitise (Meters::read (meters.bandHarmonics[band * 4 + h]), 4.0f);
            r.harmonics[h] = tick::approach (r.harmonics[h], target, 0.5f, 0.15f);
            sum += r.harmonics[h];
        }
        r.thd = tick::approach (r.thd, tick::sanitise (Meters::read (meters.bandThd[band]), 999.0f), 0.5f, 0.15f);

        const float even = Meters::read (meters.bandEvenRatio[band]);
        // With almost no harmonics the ratio says nothing, so the last one is kept. Otherwise it
        // goes a quarter of the way: from 0.5 towards 1 it becomes 0.625. std::clamp would let a
        // NaN through, hence the isfinite test.
        if (std::isfinite (even) && (r.thd > 0.005f || sum > 1.0e-5f))
            r.evenRatio += 0.25f * (std::clamp (even, 0.0f, 1.0f) - r.evenRatio);

        r.heat = graph.getHeat (band);
        r.level = graph.getWaveLevel (band);
        r.amplitude = graph.getWaveAmplitude (band);
    }

    const int b = selectedBand;
    const auto& r = readouts[(size_t) b];
    const int type = (int) std::lround (denormalised (bandType[(size_t) b]));
    const bool on = denormalised (bandOn[(size_t) b]) > 0.5f;

    auto close = [] (float x, float y) { return std::abs (x - y) <= 0.004f; };
    // Compared with what the orbit shows, not with the last tick, so a slow drift adds up until it
    // passes the tolerance. thd is compared at a tenth, which widens its tolerance to 0.04. Any
    // further value the orbit is to follow has to join this test.
    const auto current = orbit.shown();
    const auto& shown = current.readout;
    bool same = current.band == b && current.type == type && current.on == on && close (shown.evenRatio, r.evenRatio)
                && close (0.1f * shown.thd, 0.1f * r.thd) && close (shown.heat, r.heat);
    for (int h = 0; h < 4 && same; ++h)
        same = close (harmonicDisplayLevel (shown.harmonics[h]), harmonicDisplayLevel (r.harmonics[h]));
    if (same)
        return;

    orbit.show ({ b, type, on, r });
}

} // namespace veltrane::ui
