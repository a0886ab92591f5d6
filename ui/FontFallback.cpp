/*
 * Wraps a JUCE font in a typeface that draws characters missing from its own face with other
 * installed faces found through fontconfig. withFallback asks FallbackTypefaces for the
 * FallbackTypeface shared by a family and style, then copies the font's size and spacing onto it.
 * Text calls first pass through allPrimary, which resolves unseen characters; when the primary
 * face serves the whole text it does the layout itself, else layoutOf joins runs from several
 * faces. Glyph drawing goes through faceOf, which reads the same character-to-face map. A mutex in
 * each FallbackTypeface guards that map, the faces and the stored layouts.
 */
#include "ui/FontFallback.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace veltrane::ui
{

namespace
{
struct PatternDeleter
{
    void operator() (FcPattern* p) const { FcPatternDestroy (p); }
};
struct CharSetDeleter
{
    void operator() (FcCharSet* c) const { FcCharSetDestroy (c); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;
using CharSet = std::unique_ptr<FcCharSet, CharSetDeleter>;

// Tests "bold" first, then looks for "demi" or "semi" within it: "SemiBold" gives demibold, "Bold"
// gives bold. A style with neither "bold" nor "medium" in it, such as "Light", counts as regular.
int fontconfigWeight (const juce::String& style)
{
    if (style.containsIgnoreCase ("bold"))
        return style.containsIgnoreCase ("demi") || style.containsIgnoreCase ("semi") ? FC_WEIGHT_DEMIBOLD : FC_WEIGHT_BOLD;
    return style.containsIgnoreCase ("medium") ? FC_WEIGHT_MEDIUM : FC_WEIGHT_REGULAR;
}

juce::String patternString (FcPattern* p, const char* object, int index = 0)
{
    // The string belongs to the pattern and is copied into the result, so the result may outlive
    // the pattern. A missing value gives an empty string, which hasFamily uses as its end mark.
    FcChar8* value = nullptr;
    return FcPatternGetString (p, object, index, &value) == FcResultMatch ? juce::String::fromUTF8 ((const char*) value)
                                                                          : juce::String();
}

// fontconfig's best match for a family and style that has every character of `wanted` (when given).
Pattern match (const juce::String& family, const juce::String& style, const FcCharSet* wanted)
{
    Pattern pattern (FcPatternCreate());
    FcPatternAddString (pattern.get(), FC_FAMILY, (const FcChar8*) family.toRawUTF8());
    FcPatternAddInteger (pattern.get(), FC_WEIGHT, fontconfigWeight (style));
    FcPatternAddInteger (pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    if (wanted != nullptr)
        FcPatternAddCharSet (pattern.get(), FC_CHARSET, wanted);
    // FcFontMatch expects both substitutions to have been applied to the pattern first. Its result
    // is a new pattern that the caller owns, hence the wrapper.
    FcConfigSubstitute (nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute (pattern.get());
    FcResult result = FcResultNoMatch;
    return Pattern (FcFontMatch (nullptr, pattern.get(), &result));
}

// A font can carry several family names, so each index is tried until one matches or patternString
// returns nothing.
bool hasFamily (FcPattern* p, const juce::String& family)
{
    for (int i = 0;; ++i)
    {
        const auto name = patternString (p, FC_FAMILY, i);
        if (name.isEmpty())
            return false;
        if (name.equalsIgnoreCase (family))
            return true;
    }
}

// A JUCE typeface for a fontconfig match: by family and style where JUCE lists
// the family (it scans .ttf and .otf files only), else from the font file.
juce::Typeface::Ptr typefaceFor (FcPattern* p)
{
    const auto family = patternString (p, FC_FAMILY), style = patternString (p, FC_STYLE);
    // The name is checked again on the created face because JUCE can substitute another font for
    // the one requested.
    if (juce::Font::findAllTypefaceNames().contains (family))
        if (auto face = juce::Font (family, style, 10.0f).getTypefacePtr(); face != nullptr && face->getName() == family)
            return face;
    juce::MemoryBlock data;
    if (juce::File (patternString (p, FC_FILE)).loadFileAsData (data) && data.getSize() > 0)
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    return nullptr;
}

class FallbackTypeface : public juce::Typeface
{
public:
    FallbackTypeface (juce::Typeface::Ptr primaryFace, const juce::String& family, const juce::String& style)
        : juce::Typeface (primaryFace->getName(), primaryFace->getStyle()), primary (primaryFace),
          familyName (family), styleName (style)
    {
        faces.push_back (primary);
        // fontconfig answers with its nearest font even when the family is not installed, so the
        // character set is trusted only if the match really bears the family's name. Otherwise
        // primaryChars stays null and all text goes to the primary face.
        if (auto p = match (family, style, nullptr); p != nullptr && hasFamily (p.get(), family))
        {
            FcCharSet* set = nullptr;
            // The set found belongs to the pattern, which is destroyed at the end of this block,
            // so a reference of our own is taken.
            if (FcPatternGetCharSet (p.get(), FC_CHARSET, 0, &set) == FcResultMatch)
                primaryChars.reset (FcCharSetCopy (set));
        }
    }

    float getAscent() const override { return primary->getAscent(); }
    float getDescent() const override { return primary->getDescent(); }
    float getHeightToPointsFactor() const override { return primary->getHeightToPointsFactor(); }

    float getStringWidth (const juce::String& text) override
    {
        if (allPrimary (text))
            return primary->getStringWidth (text);
        // Held until the width has been read: layoutOf returns a reference into a store that a
        // call on another thread may clear.
        const juce::ScopedLock lock (mutex);
        const auto& layout = layoutOf (text);
        return layout.offsets.isEmpty() ? 0.0f : layout.offsets.getLast();
    }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& offsets) override
    {
        if (allPrimary (text))
            return primary->getGlyphPositions (text, glyphs, offsets);
        const juce::ScopedLock lock (mutex);
        const auto& layout = layoutOf (text);
        glyphs.addArray (layout.glyphs);
        offsets.addArray (layout.offsets);
    }

    // Glyph numbers are the characters themselves, as in JUCE's own FreeType faces.
    bool getOutlineForGlyph (int glyph, juce::Path& path) override
    {
        return faceOf (glyph)->getOutlineForGlyph (glyph, path);
    }

    juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& transform, float fontHeight) override
    {
        return faceOf (glyph)->getEdgeTableForGlyph (glyph, transform, fontHeight);
    }

private:
    struct Layout
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
    };

    // ASCII is taken as the face's own; beyond it, what was resolved before.
    bool allPrimary (const juce::String& text)
    {
        // Set only in the constructor, so it can be read without the lock.
        if (primaryChars == nullptr)
            return true;
        bool ascii = true;
        for (auto t = text.getCharPointer(); ! t.isEmpty() && ascii;)
            ascii = t.getAndAdvance() < 0x80;
        if (ascii)
            return true;
        const juce::ScopedLock lock (mutex);
        // Gives every non-ASCII character an entry, so the lookups below add entries only for
        // ASCII, with the default 0, the primary face. A single character from another face sends
        // the whole text to layoutOf.
        resolve (text);
        for (auto t = text.getCharPointer(); ! t.isEmpty();)
            if (faceIndex[t.getAndAdvance()] != 0)
                return false;
        return true;
    }

    juce::Typeface* faceOf (int glyph)
    {
        if (glyph < 0x80)
            return primary.get();
        const juce::ScopedLock lock (mutex);
        auto found = faceIndex.find ((juce::juce_wchar) glyph);
        if (found == faceIndex.end() && primaryChars != nullptr) // asked for before any text held it
        {
            resolve (juce::String::charToString ((juce::juce_wchar) glyph));
            found = faceIndex.find ((juce::juce_wchar) glyph);
        }
        // The raw pointer stays valid after the lock is released, because faces only grows and
        // holds a reference to each face.
        return faces[found == faceIndex.end() ? 0 : (size_t) found->second].get();
    }

    // Gives every character of `text` not seen before its face: its own face
    // when that has it, else one match for all the missing characters of the
    // text together (one face per word where one face can), else a match of its own.
    void resolve (const juce::String& text)
    {
        bool unseen = false;
        for (auto t = text.getCharPointer(); ! t.isEmpty() && ! unseen;)
        {
            const auto c = t.getAndAdvance();
            unseen = c >= 0x80 && faceIndex.count (c) == 0;
        }
        if (! unseen)
            return; // the usual case, on every paint: nothing to ask fontconfig

        // Expects the caller to hold the mutex and primaryChars to be set. Characters the primary
        // face has are settled in the loop; the rest are collected both as a set for fontconfig
        // and as a list to walk.
        CharSet missing (FcCharSetCreate());
        std::vector<juce::juce_wchar> order;
        for (auto t = text.getCharPointer(); ! t.isEmpty();)
        {
            const auto c = t.getAndAdvance();
            if (c < 0x80 || faceIndex.count (c) != 0)
                continue;
            if (FcCharSetHasChar (primaryChars.get(), (FcChar32) c))
                faceIndex[c] = 0;
            else if (FcCharSetAddChar (missing.get(), (FcChar32) c))
                order.push_back (c);
        }
        if (order.empty())
            return;
        // If three characters are missing and the joint match has two of them, those two share its
        // face and only the third gets a match of its own below. A character listed twice is
        // skipped the second time, as it then has an entry.
        assignFrom (missing.get(), order);
        for (auto c : order)
            if (faceIndex.count (c) == 0)
            {
                CharSet one (FcCharSetCreate());
                FcCharSetAddChar (one.get(), (FcChar32) c);
                assignFrom (one.get(), { c });
                // Does nothing when assignFrom found a face. Otherwise the stored 0 also keeps
                // later paints from asking fontconfig again.
                faceIndex.emplace (c, 0); // nothing installed has it: the face's own box
            }
    }

    void assignFrom (const FcCharSet* wanted, const std::vector<juce::juce_wchar>& chars)
    {
        auto p = match (familyName, styleName, wanted);
        FcCharSet* has = nullptr;
        if (p == nullptr || FcPatternGetCharSet (p.get(), FC_CHARSET, 0, &has) != FcResultMatch)
            return;
        int index = -1;
        for (auto c : chars)
        {
            if (! FcCharSetHasChar (has, (FcChar32) c))
                continue;
            // The best match need not have any wanted character, so its face is loaded only once
            // one is found in it.
            if (index < 0)
                index = faceIndexFor (p.get());
            // Index 0 means the matched font could not be loaded. The characters stay without an
            // entry, so resolve can still try them singly or settle on the primary face.
            if (index <= 0)
                return;
            faceIndex[c] = index;
        }
    }

    int faceIndexFor (FcPattern* p)
    {
        int faceInFile = 0;
        FcPatternGetInteger (p, FC_INDEX, 0, &faceInFile);
        // One font file can hold several faces, so the face number is part of the key. A failed
        // load is stored as 0 too and is not tried again.
        const auto key = patternString (p, FC_FILE) + "#" + juce::String (faceInFile);
        if (const auto known = faceFiles.find (key); known != faceFiles.end())
            return known->second;
        auto face = typefaceFor (p);
        const int index = face != nullptr ? (int) faces.size() : 0;
        if (face != nullptr)
            faces.push_back (face);
        faceFiles.emplace (key, index);
        return index;
    }

    // Runs of characters from one face, laid out by that face, one after the other.
    const Layout& layoutOf (const juce::String& text)
    {
        if (const auto known = layouts.find (text); known != layouts.end())
            return known->second;
        if (layouts.size() >= 256) // names come and go; a bounded store is plenty
            layouts.clear();
        Layout layout;
        // Offsets hold one more entry than glyphs: the start, then the end of each glyph. Runs
        // with offsets 0, 5, 11 and 0, 8 join to 0, 5, 11, 19, so the last entry is the text's
        // width.
        layout.offsets.add (0.0f);
        float x = 0.0f;
        auto t = text.getCharPointer();
        while (! t.isEmpty())
        {
            const auto runStart = t;
            // ASCII has no entry of its own and gets 0 here, so a space between two words from
            // another face splits them into three runs.
            const int index = faceIndex[*t];
            while (! t.isEmpty() && faceIndex[*t] == index)
                ++t;
            juce::Array<int> runGlyphs;
            juce::Array<float> runOffsets;
            faces[(size_t) index]->getGlyphPositions (juce::String (runStart, t), runGlyphs, runOffsets);
            layout.glyphs.addArray (runGlyphs);
            // Starts at 1 because a run's first offset is the point where the previous run ended,
            // which is already stored.
            for (int i = 1; i < runOffsets.size(); ++i)
                layout.offsets.add (x + runOffsets[i]);
            if (! runOffsets.isEmpty())
                x += runOffsets.getLast();
        }
        return layouts.emplace (text, std::move (layout)).first->second;
    }

    juce::Typeface::Ptr primary;
    const juce::String familyName, styleName;
    CharSet primaryChars;
    std::vector<juce::Typeface::Ptr> faces; // 0: the primary face
    // An entry is never changed to another face once resolved, which keeps stored layouts in step
    // with what faceOf draws.
    std::unordered_map<juce::juce_wchar, int> faceIndex;
    std::map<juce::String, int> faceFiles;
    std::map<juce::String, Layout> layouts;
    juce::CriticalSection mutex;
};

// One fallback typeface per family and style, released with JUCE's own typefaces at shutdown.
class FallbackTypefaces : private juce::DeletedAtShutdown
{
public:
    // Clears the static instance pointer, which would otherwise still point to the deleted object.
    ~FallbackTypefaces() override { clearSingletonInstance(); }

    juce::Typeface::Ptr get (const juce::Font& font)
    {
        const auto family = font.getTypefaceName(), style = font.getTypefaceStyle();
        const juce::ScopedLock scoped (lock);
        // Size is not in the key, so fonts of one family and style share a typeface and its
        // resolved characters. If no primary face can be had, the slot stays null and the next
        // call tries again.
        auto& slot = typefaces[family + "\n" + style];
        if (slot == nullptr)
            if (auto primary = font.getTypefacePtr(); primary != nullptr)
                slot = new FallbackTypeface (primary, family, style);
        return slot;
    }

    JUCE_DECLARE_SINGLETON (FallbackTypefaces, false)

private:
    juce::CriticalSection lock;
    std::map<juce::String, juce::Typeface::Ptr> typefaces;
};

JUCE_IMPLEMENT_SINGLETON (FallbackTypefaces)
} // namespace

juce::Font withFallback (const juce::Font& font)
{
    const auto face = FallbackTypefaces::getInstance()->get (font);
    if (face == nullptr)
        return font;
    // A font made from a typeface starts with default measurements, so height, horizontal scale
    // and kerning are carried over from the original.
    auto result = juce::Font (face).withHeight (font.getHeight()).withHorizontalScale (font.getHorizontalScale());
    return font.getExtraKerningFactor() != 0.0f ? result.withExtraKerningFactor (font.getExtraKerningFactor()) : result;
}

} // namespace veltrane::ui
