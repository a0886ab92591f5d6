#include "plugin/UntrustedXml.h"

#include <gtest/gtest.h>

#include <string>

using veltrane::isValidUtf8;
using veltrane::parseUntrustedXml;

TEST (UntrustedText, Utf8Validation)
{
    struct Case
    {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        { "plain", true },
        { "caf\xc3\xa9", true },
        { "\xe2\x82\xac and \xf0\x9f\x8e\xb5", true },
        { "\xff", false }, // never a lead byte
        { "\x80", false }, // lone continuation
        { "\xc3", false }, // cut off by the end
        { "ab\xe2\x82", false },
        { "\xc0\xaf", false },                 // overlong
        { "\xed\xa0\x80", false },             // surrogate
        { "\xf4\x90\x80\x80", false },         // above U+10FFFF
        { std::string ("ok\0\xff", 4), true }, // the text ends at the zero byte
    };
    for (const auto& c : cases)
        EXPECT_EQ (isValidUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << juce::String::toHexString (c.bytes.data(), (int) c.bytes.size());
}

TEST (UntrustedText, XmlScreening)
{
    const std::string deep = [] {
        std::string s;
        for (int i = 0; i < 40; ++i)
            s += "<a>";
        for (int i = 0; i < 40; ++i)
            s += "</a>";
        return s;
    }();
    struct Case
    {
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<A x=\"1 &lt; 2\"><B/><!-- <c> --><C>t</C></A>", true },
        { "<A><![CDATA[<not a tag>]]></A>", true },
        { "<a><?x?>b</a>", false },        // the parser never returns from this one
        { "<A x=\"\xff>", false },         // not UTF-8
        { "<A><B></A>", false },           // closed by the wrong name
        { "<A><B>", false },               // truncated
        { "<A/><B/>", false },             // two roots
        { "<A x=\"1\" x=\"2\"/>", false }, // an attribute twice
        { "<A><!DOCTYPE x></A>", false },
        { deep, false },
        // A stray quote must not hide an instruction from the screen.
        { "<A><B .0\"?x>\ny=\"x\"><?x?>b<C\"C id=\"z\" /></A>", false },
        { "<A x=\"a<b\"/>", false },
        { "<!DOCTYPE A [<!ENTITY e \"<B/>\">]><A>&e;</A>", false },
        { "<?xml version=\"1.0\"?><?other?><A/>", false },
        { "<A>x</A>trailing", false },
        { "<A x = '1'\n y=\"2\" ></A >", true },
        { "", false },
        { "just text", false },
        // An "&" the parser would take as a name running to the next ";", past
        // quotes and tags, is refused; character references are not.
        { "<A x=\"&amp;&lt;&gt;&quot;&apos;&#233;&#xE9;&#1114111;\">&amp; &#10;</A>", true },
        { "<A x=\"a&b\" y=\"c;\"/>", false },
        { "<A id=\"b2_gai&\"/><!-- <B; x=\"1\"/> <?x?>b -->", false },
        { "<A>a&b;</A>", false },
        { "<A>&</A>", false },
        { "<A x=\"&#0;\"/>", false },
        { "<A x=\"&#x110000;\"/>", false },
        { "<A x=\"&#55296;\"/>", false }, // a surrogate
        { "<A x=\"&#12345678;\"/>", false },
        { "<A x=\"&#;\"/>", false },
        { "<A x=\"&#x41\"/>", false }, // unterminated
        { "<A><!-- & --><![CDATA[&]]></A>", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseUntrustedXml (c.text.data(), c.text.size()) != nullptr, c.accepted) << c.text;

    const std::string good = "<A x=\"1\"><B y=\"2\"/></A>";
    auto root = parseUntrustedXml (good.data(), good.size());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getChildByName ("B")->getIntAttribute ("y"), 2);
}
