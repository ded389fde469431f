# Shared by the stand-ins: the Windows host is the Wine prefix named by
# QUILLMEND_TEST_WINDOWS_PREFIX, whose drive C: is its drive_c folder.
import os

PREFIX_VARIABLE = "QUILLMEND_TEST_WINDOWS_PREFIX"


def prefix():
    return os.environ[PREFIX_VARIABLE]


def linux_path(windows_path):
    """C:\\a\\b (or C:/a/b) as the Linux path of the prefix's drive_c/a/b."""
    drive, _, rest = windows_path.partition(":")
    if drive.lower() != "c" or not rest:
        raise ValueError("not a path on drive C: %s" % windows_path)
    parts = [part for part in rest.replace("/", "\\").split("\\") if part]
    return os.path.join(prefix(), "drive_c", *parts)


def windows_path(path):
    relative = os.path.relpath(path, os.path.join(prefix(), "drive_c"))
    return "C:\\" + relative.replace("/", "\\")
