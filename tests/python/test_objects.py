"""Copies, ownership and pickling of Imaging objects.

The sequence test also runs against the sanitizer build of the library
(ctest python_objects_sanitized): any sequence of copies, deletions,
collections, closes and uses must never release a native object twice or
touch one after its release.
"""
import copy
import gc
import itertools
import pickle
import threading
import unittest

import pixavon


def _sample():
    img = pixavon.Imaging()
    assert img.Create(48, 32, True, 0x3366CC, 100)
    img.SetPen(0x00FF00, 80, "Dash", 3, True, "Round")
    img.DrawRectangle(4, 4, 20, 12, 0xFF0000, 50)
    img.SetFont("DejaVu Sans", 17, 0x0000FF, 90, True, False, True, False, True)
    img.SetBackgroundColor(0x112233, 40)
    img.SetFormatDefault("PNG")
    img.SetFormat("PNG")
    img.JPEGQuality = 61
    img.JPEGProgressive = True
    img.CursorX, img.CursorY = 7, 9
    return img


# Everything that tells two objects apart besides the pixels.
_FACTS = ["Width", "Height", "BitsPerPixel", "Format", "FormatDefault", "FormatOriginal", "BackgroundColor",
          "BackgroundOpacity", "Transparency", "IsTransparent"] + [m[1] for m in pixavon.members() if m[2] == "get/put"]


def _facts(img):
    return {name: getattr(img, name) for name in _FACTS}


class Copies(unittest.TestCase):
    def test_every_kind_of_copy_is_equal_and_independent(self):
        for how in ("clone", "copy", "deepcopy", "pickle"):
            with self.subTest(how=how):
                img = _sample()
                before = (_facts(img), img.to_bytes())
                other = {"clone": lambda: img.clone(), "copy": lambda: copy.copy(img),
                         "deepcopy": lambda: copy.deepcopy(img),
                         "pickle": lambda: pickle.loads(pickle.dumps(img, protocol=pickle.HIGHEST_PROTOCOL))}[how]()
                self.assertIsNot(other, img)
                self.assertEqual(_facts(other), before[0])
                self.assertEqual(other.to_bytes(), before[1])
                # Changing the copy leaves the original as it was, and the other way round.
                self.assertTrue(other.Resize(10, 10))
                other.PenColor = 0x123456
                other.FontFace = "Other"
                self.assertEqual((_facts(img), img.to_bytes()), before)
                self.assertTrue(img.Rotate(90))
                self.assertEqual((other.Width, other.Height), (10, 10))

    def test_clone_keeps_metadata_and_the_examined_file(self):
        img = _sample()
        img.SetFormat("JPEG")
        data = img.SaveToStream("JPEG")
        plain = pixavon.Imaging()
        self.assertTrue(plain.LoadFromStream(data))
        copy_ = plain.clone()
        self.assertEqual(_facts(copy_), _facts(plain))
        self.assertEqual(copy_.SaveToStream("JPEG"), plain.SaveToStream("JPEG"))

    def test_empty_and_closed_objects(self):
        empty = pixavon.Imaging()
        for other in (empty.clone(), copy.copy(empty), pickle.loads(pickle.dumps(empty))):
            self.assertEqual(other.Width, 0)
            self.assertEqual(_facts(other), _facts(empty))
        closed = pixavon.Imaging()
        closed.close()
        closed.close()
        for action in (closed.clone, lambda: copy.copy(closed), lambda: pickle.dumps(closed),
                       lambda: closed.Width, lambda: closed.Resize(1, 1), lambda: closed.last_error):
            with self.assertRaises(pixavon.Error):
                action()

    def test_raising_mode_survives_copies(self):
        img = pixavon.Imaging(raise_errors=True)
        for other in (img.clone(), copy.deepcopy(img), pickle.loads(pickle.dumps(img))):
            with self.assertRaises(pixavon.NoImageError):
                other.Resize(5, 5)


# Steps on a small pool of objects; every order of them runs.
def _step_copy(pool):
    pool.append(copy.copy(pool[-1]))


def _step_deepcopy(pool):
    pool.append(copy.deepcopy(pool[0]))


def _step_pickle(pool):
    pool.append(pickle.loads(pickle.dumps(pool[-1])))


def _step_delete(pool):
    del pool[0]


def _step_collect(pool):
    gc.collect()


def _step_close(pool):
    pool[-1].close()


def _step_use(pool):
    for img in pool:
        if not img.closed:
            img.Resize(12, 9)
            img.Width


class Sequences(unittest.TestCase):
    STEPS = [_step_copy, _step_deepcopy, _step_pickle, _step_delete, _step_collect, _step_close, _step_use]

    def test_every_order_of_copy_delete_collect_close_use(self):
        orders = 0
        for order in itertools.permutations(self.STEPS, 4):
            pool = [pixavon.Imaging()]
            pool[0].Create(16, 12)
            pool.append(pool[0].clone())
            for step in order:
                if not pool:
                    pool.append(pixavon.Imaging())
                try:
                    step(pool)
                except pixavon.Error:
                    pass  # a closed object refuses, which is what it must do
            del pool
            orders += 1
        gc.collect()
        self.assertEqual(orders, 840)

    def test_copies_on_threads_while_closing(self):
        img = _sample()
        errors = []

        def work():
            for _ in range(50):
                try:
                    copy.copy(img).Resize(8, 8)
                except pixavon.Error:
                    pass
                except Exception as e:  # pragma: no cover - the failure this test looks for
                    errors.append(e)

        threads = [threading.Thread(target=work) for _ in range(3)]
        for t in threads:
            t.start()
        img.close()
        for t in threads:
            t.join()
        self.assertEqual(errors, [])


if __name__ == "__main__":
    unittest.main()
