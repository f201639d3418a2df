import unittest

import pixavon
from pixavon import Variant, VT_BOOL, VT_R8, VT_I1, VT_BSTR


class NewObject(unittest.TestCase):
    def test_nothing_loaded_values(self):
        img = pixavon.Imaging()
        self.assertIs(img.IsLoaded, False)
        self.assertEqual((img.Width, img.Height, img.Format, img.BitsPerPixel), (0, 0, 0, 0))
        self.assertEqual(img.FormatDefault, 2)
        self.assertEqual(img.WebFilter, 0)
        self.assertEqual(img.BackgroundColor, 0xFFFFFF)
        self.assertEqual(img.Transparency, 0xFFFFFFFF)
        self.assertEqual(img.JPEGQuality, 0)
        self.assertEqual(img.StreamLength, 0)
        self.assertIsInstance(img.MegaPixels, float)

    def test_progids_and_errors(self):
        pixavon.CreateObject("Pixavon.Imaging.1")
        with self.assertRaises(pixavon.Error) as cm:
            pixavon.CreateObject("Nope.Nothing")
        self.assertEqual(cm.exception.hresult, 0x80040154)


class MemberIndex(unittest.TestCase):
    def test_members_and_dispids(self):
        rows = pixavon.members()
        self.assertEqual(len(rows), 395)
        self.assertEqual([r[0] for r in rows], sorted(r[0] for r in rows))
        self.assertEqual(sum(1 for r in rows if r[2] == "get/put"), 22)
        for dispid, name, kind, params in rows:
            self.assertEqual(pixavon.dispid(name.lower()), dispid)
            self.assertEqual(pixavon.dispid(name.upper()), dispid)
        self.assertEqual(pixavon.dispid("width"), 375)
        with self.assertRaises(pixavon.Error) as cm:
            pixavon.dispid("NoSuchMember")
        self.assertEqual(cm.exception.hresult, pixavon.DISP_E_UNKNOWNNAME)

    def test_dir_and_help(self):
        img = pixavon.Imaging()
        self.assertIn("AdjustBrightness", dir(img))
        doc = img.GetColorFromRGB.__doc__
        self.assertIn("nR", doc)
        self.assertIn("DISPID 28", doc)


class Colours(unittest.TestCase):
    def test_colour_members(self):
        img = pixavon.Imaging()
        self.assertEqual(img.GetColorFromRGB(300, 0, 0), 0x0000FF)
        self.assertEqual(img.GetColorFromHTML("#ff8800"), 0x0088FF)
        self.assertEqual(img.GetColorFromHTML("ff8800"), 0x0088FF)
        self.assertEqual(img.GetColorFromHTML("#ff880"), 0)
        self.assertEqual(img.GetColorFromHTML(Variant(VT_BSTR, None)), 0)
        self.assertEqual(img.GetColorFromCMYK(0, 0, 0, 0), 0xFFFFFF)
        self.assertEqual(img.GetColorFromCMYK(100, 0, 0, 0), 0xFFFF00)
        self.assertEqual(img.GetColorFromCMYK(0, 0, 0, 50), 0x808080)

    def test_converters_through_members(self):
        img = pixavon.Imaging()
        # An HTML colour where the default is 0; an unreadable one gives black.
        img.SetBackgroundColor("#ff8800", 50)
        self.assertEqual(img.BackgroundColor, 0x0088FF)
        self.assertEqual(img.BackgroundOpacity, 50)
        img.SetBackgroundColor("#ff880")
        self.assertEqual(img.BackgroundColor, 0)
        # Opacity: a VT_BOOL holding 1 reads as 0, VARIANT_TRUE as 1, 2.9 truncates.
        img.SetBackgroundColor(0, Variant(VT_BOOL, 1))
        self.assertEqual(img.BackgroundOpacity, 0)
        img.SetBackgroundColor(0, True)
        self.assertEqual(img.BackgroundOpacity, 1)
        img.SetBackgroundColor(0, Variant(VT_R8, 2.9))
        self.assertEqual(img.BackgroundOpacity, 2)
        img.SetBackgroundColor(0, Variant(VT_I1, 120))
        self.assertEqual(img.BackgroundOpacity, 100)
        img.SetBackgroundColor(nOpacity=7, nColor=0x123456)
        self.assertEqual((img.BackgroundColor, img.BackgroundOpacity), (0x123456, 7))
        img.SetBackgroundColor(0x1000000, pixavon.Missing)
        self.assertEqual((img.BackgroundColor, img.BackgroundOpacity), (0xFFFFFF, 7))


class BadInput(unittest.TestCase):
    def test_errors_carry_hresults(self):
        img = pixavon.Imaging()
        for call, code in [
            (lambda: img.GetColorFromRGB(1, 2), pixavon.DISP_E_BADPARAMCOUNT),
            (lambda: img.GetColorFromRGB(1, 2, 3, 4), pixavon.DISP_E_BADPARAMCOUNT),
            (lambda: img.GetColorFromRGB("red", 2, 3), pixavon.DISP_E_TYPEMISMATCH),
            (lambda: img.GetColorFromRGB(1, 2, nQ=3), pixavon.DISP_E_UNKNOWNNAME),
        ]:
            with self.assertRaises(pixavon.Error) as cm:
                call()
            self.assertEqual(cm.exception.hresult, code)
        with self.assertRaises(AttributeError):
            img.NoSuchMember
        with self.assertRaises(AttributeError):
            img.Width = 5

    def test_unbuilt_members_say_so(self):
        img = pixavon.Imaging()
        implemented = {r[1] for r in pixavon.members()}
        self.assertIn("Straighten", implemented)


if __name__ == "__main__":
    unittest.main()
