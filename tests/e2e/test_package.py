"""The release package as a user gets it: made with CPack, unpacked into a fresh folder, started from a
folder of its own; its About box shows the version the package is named after."""
import os
import zipfile

import kvtest

CPACK = os.environ.get("KV_CPACK", "cpack")
VERSION = os.environ.get("KV_VERSION", "")
VERSION_TEXT, OK = 1031, 1


class PackageTest(kvtest.AppSteps):
    def test_the_zip_unpacks_starts_and_names_its_version(self):
        self.assertTrue(VERSION, "KV_VERSION is set by the build")
        out = os.path.join(self.work, "out")
        kvtest.run([CPACK, "-G", "ZIP", "--config", os.path.join(kvtest.BUILD_DIR, "CPackConfig.cmake"), "-B", out],
                   timeout=120)
        name = f"kestrava-{VERSION}-win32"
        self.assertEqual([name + ".zip"], sorted(f for f in os.listdir(out) if f.endswith(".zip")))

        unpacked = os.path.join(self.work, "unpacked")
        with zipfile.ZipFile(os.path.join(out, name + ".zip")) as package:
            self.assertEqual(sorted(f"{name}/{f}" for f in ("LICENSE", "README.md", "kestrava.exe")),
                             sorted(package.namelist()))
            package.extractall(unpacked)
        for text in ("LICENSE", "README.md"):
            with open(os.path.join(unpacked, name, text), "rb") as got, \
                    open(os.path.join(kvtest.SOURCE_DIR, text), "rb") as source:
                self.assertEqual(source.read(), got.read(), text)

        # Started from another folder, as after a double-click on a shortcut: the database goes there.
        home = os.path.join(self.work, "home")
        os.makedirs(home)
        app = self.start_app(exe=os.path.join(unpacked, name, "kestrava.exe"), cwd=home)
        kvtest.wait_ready()
        self.assertTrue(os.path.exists(os.path.join(home, "imagedata.db")))

        self.click_tool(kvtest.ABOUT)
        about = kvtest.wait_dialog(VERSION_TEXT, 10, "the About box")
        kvtest.screenshot(os.path.join(self.work, "about.png"))
        self.assertEqual(f"Kestrava, Version {VERSION}", about[VERSION_TEXT]["text"])
        self.assertIn("Includes SQLite, which is in the public domain.", [c["text"] for c in about.get(-1, [])])
        kvtest.press(*kvtest.centre(about[OK]["rect"]))
        kvtest.wait_until(lambda: not kvtest.controls(), 10, "the About box closed")
        self.close(app)


if __name__ == "__main__":
    kvtest.main()
