"""The page's own typefaces in the real program: each face a theme names is fetched from the
program's origin when text needs it and shapes that text, and the closed island's text is set in
the interface face rather than a fallback."""
import unittest

from harness import ProgramTestCase, wait_for

# Letters, digits and the rupiah price form the island shows.
SAMPLE = "Rp 1.234.567,89 Agustus WIB 07:45"

# Family, weight, and a generic family of another design: should the face fail, the text falls
# back to that one and measures the same as it (two monospace designs could share their advance).
FACES = (
    ("Inter Variable", 400, "serif"),
    ("Inter Variable", 700, "serif"),
    ("Fraunces Variable", 600, "sans-serif"),
    ("Geist Mono", 400, "sans-serif"),
    ("Geist Mono", 500, "sans-serif"),
    ("Geist Mono", 600, "sans-serif"),
    ("JetBrains Mono", 400, "sans-serif"),
    ("JetBrains Mono", 600, "sans-serif"),
)

LOAD_AND_MEASURE = """
const [family, weight, other, text] = arguments;
document.fonts.load(`${weight} 20px "${family}"`, text).then((faces) => {
    const ctx = document.createElement('canvas').getContext('2d');
    const width = (font) => { ctx.font = font; return ctx.measureText(text).width; };
    done({faces: faces.map((f) => f.status),
          own: width(`${weight} 20px "${family}", ${other}`),
          other: width(`${weight} 20px ${other}`)});
}, (e) => done({error: String(e)}));
"""


class Typefaces(ProgramTestCase):

    def test_every_face_loads_from_the_program_and_shapes_text(self):
        for family, weight, other in FACES:
            with self.subTest(family=family, weight=weight):
                got = self.app.js_async(LOAD_AND_MEASURE, family, weight, other, SAMPLE)
                self.assertNotIn("error", got)
                self.assertTrue(got["faces"], "no face matched the text")
                self.assertEqual(set(got["faces"]), {"loaded"})
                # Shaped with the face's own advances, not the fallback's.
                self.assertNotAlmostEqual(got["own"], got["other"], delta=0.5)

    def test_closed_island_text_is_set_in_the_interface_face(self):
        wait_for(lambda: self.app.js("return !!document.querySelector('.pill')"), what="the island")

        def interface_face_loaded():
            return self.app.js("""return [...document.fonts].some(
                (f) => f.family.replace(/"/g, '') === 'Inter Variable' && f.status === 'loaded')""")
        wait_for(interface_face_loaded, timeout=10, what="the interface face loaded by the island")
        family = self.app.js("return getComputedStyle(document.querySelector('.pill')).fontFamily")
        self.assertTrue(family.replace('"', "").startswith("Inter Variable"), family)


if __name__ == "__main__":
    unittest.main()
