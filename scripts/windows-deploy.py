#!/usr/bin/env python3
"""Gathers into one folder what the Windows programs need to run on a PC without Qt or FFmpeg.

    windows-deploy.py --kit KIT [--lib-dir DIR...] --qml-dir app/qml [--qml-dir DIR...] --out FOLDER PROGRAM.exe...

Qt 6.4 has no windeployqt for a cross build, so the folder is gathered the way windeployqt does:
- the Qt plugins the station loads: platforms, styles, image formats, multimedia backends;
- the QML modules the scene imports, as the host Qt's qmlimportscanner finds them in the QML
  folder (with the modules those import), each module's own files only (not the nested modules
  beside it, such as every Quick Controls style);
- every DLL those import, walked recursively with objdump: Qt's, FFmpeg's, x264's, TurboJPEG's
  from the kit, cairo's (and pixman's, libpng's) from --lib-dir, the mingw runtime (libstdc++, libgcc_s, winpthread) from the compiler's folders.
  A DLL found in none of those folders is Windows' own (kernel32, opengl32…) and is listed;
- qt.conf (plugins beside the program, QML modules in qml/) and the fonts the scene and the report
  draw in (a fresh Windows or Wine has no DejaVu Sans), which the programs load from fonts/.
Copies are stripped. Prints the folder's size and what came from where.
"""
import argparse, json, os, re, shutil, subprocess, sys
from pathlib import Path

TRIPLE = "x86_64-w64-mingw32"
# The plugin folders the station loads from, each with the DLLs taken (None: all the kit has).
PLUGIN_GROUPS = {"platforms": ["qwindows.dll"], "styles": None, "imageformats": None, "multimedia": None,
                 "iconengines": None}
QT_HOST_LIBEXEC = Path("/usr/lib/qt6/libexec")
# The scene's and the report's font, and the report's fallback for Chinese, Japanese and Korean
# text (WenQuanYi Micro Hei, 5 MB: Noto Sans CJK would be 20 MB a weight).
FONTS = [(Path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), "fonts-dejavu-core"),
         (Path("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"), "fonts-dejavu-core"),
         (Path("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"), "fonts-wqy-microhei")]


def fail(why):
    sys.exit(f"windows deploy: {why}")


def dll_imports(path):
    out = subprocess.run([f"{TRIPLE}-objdump", "-p", str(path)], check=True, capture_output=True, text=True).stdout
    return re.findall(r"^\s*DLL Name: (\S+)", out, re.M)


def runtime_dirs():
    gcc = subprocess.run([f"{TRIPLE}-g++-posix", "-print-libgcc-file-name"], check=True, capture_output=True, text=True)
    return [Path(gcc.stdout.strip()).parent, Path(f"/usr/{TRIPLE}/lib"), Path(f"/usr/{TRIPLE}/bin")]


def qml_modules(kit, qml_dirs):
    scanner = QT_HOST_LIBEXEC / "qmlimportscanner"
    roots = [arg for d in qml_dirs for arg in ("-rootPath", str(d))]
    res = subprocess.run([str(scanner), *roots, "-importPath", str(kit / "qml")],
                         check=True, capture_output=True, text=True)
    found = []
    for entry in json.loads(res.stdout):
        if entry.get("type") != "module" or "path" not in entry:
            continue  # the station's own module (linked in) and plain file imports
        path = Path(entry["path"])
        if kit / "qml" in path.parents:
            found.append(path)
    return sorted(set(found))


def copy_stripped(src, dst):
    dst.parent.mkdir(parents=True, exist_ok=True)
    shutil.copy2(src, dst)
    if dst.suffix.lower() in (".dll", ".exe"):
        subprocess.run([f"{TRIPLE}-strip", "--strip-unneeded", str(dst)], check=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kit", required=True, type=Path)
    ap.add_argument("--qml-dir", required=True, type=Path, action="append", help="a folder of QML files (repeatable)")
    ap.add_argument("--lib-dir", type=Path, action="append", default=[],
                    help="a further folder of DLLs the programs import (repeatable)")
    ap.add_argument("--out", required=True, type=Path)
    ap.add_argument("programs", nargs="+", type=Path)
    a = ap.parse_args()
    kit, out = a.kit.resolve(), a.out
    if not (kit / "bin" / "Qt6Core.dll").is_file():
        fail(f"{kit} is not a Windows kit (no bin/Qt6Core.dll): bash scripts/windows-kit.sh builds one")
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)

    binaries = []  # (copied file, where it came from)
    for program in a.programs:
        if not program.is_file():
            fail(f"no {program}")
        copy_stripped(program, out / program.name)
        binaries.append(out / program.name)
    for group, names in PLUGIN_GROUPS.items():
        folder = kit / "plugins" / group
        for dll in sorted(folder.glob("*.dll")) if folder.is_dir() else []:
            if names is not None and dll.name not in names:
                continue
            copy_stripped(dll, out / group / dll.name)
            binaries.append(out / group / dll.name)
    if not (out / "platforms" / "qwindows.dll").is_file():
        fail("the kit has no platforms/qwindows.dll")

    modules = qml_modules(kit, a.qml_dir)
    if not modules:
        fail(f"qmlimportscanner found no Qt module imported by {', '.join(map(str, a.qml_dir))}")
    for module in modules:
        rel = module.relative_to(kit / "qml")
        for f in sorted(module.rglob("*")):
            # A nested folder with its own qmldir is a module of its own, copied only if imported.
            nested = any((p / "qmldir").is_file() for p in f.parents if module in p.parents)
            if f.is_dir() or nested:
                continue
            dst = out / "qml" / rel / f.relative_to(module)
            copy_stripped(f, dst)
            if f.suffix.lower() == ".dll":
                binaries.append(dst)

    search = [kit / "bin", kit / "lib"] + a.lib_dir + runtime_dirs()
    copied, system = {}, set()
    todo = list(binaries)
    while todo:
        for name in dll_imports(todo.pop()):
            key = name.lower()
            if key in copied or key in system:
                continue
            src = next((d / name for d in search if (d / name).is_file()), None)
            if src is None:  # the import's case may differ from the file's
                src = next((f for d in search if d.is_dir() for f in d.iterdir() if f.name.lower() == key), None)
            if src is None:
                system.add(key)
                continue
            copy_stripped(src, out / src.name)
            copied[key] = src
            todo.append(out / src.name)

    # Windows-own DLLs have none of the names the kit or the runtime give their DLLs.
    ours = re.compile(r"^(qt6|av|sw|lib|x264|turbojpeg|jpeg|zlib)", re.I)
    wrong = sorted(n for n in system if ours.match(n))
    if wrong:
        fail(f"imported but found neither in the kit nor in mingw's folders: {', '.join(wrong)}")

    (out / "qt.conf").write_text("[Paths]\nPrefix = .\nPlugins = .\nQmlImports = qml\nQml2Imports = qml\n")
    for font, package in FONTS:
        if not font.is_file():
            fail(f"no {font} (Debian: {package})")
        copy_stripped(font, out / "fonts" / font.name)

    size = sum(f.stat().st_size for f in out.rglob("*") if f.is_file())
    print(f"windows deploy: {out}: {size / 2**20:.1f} MiB, {len(binaries)} programs and plugins, "
          f"{len(copied)} DLLs, {len(modules)} QML modules")
    print("  DLLs: " + ", ".join(sorted(p.name for p in copied.values())))
    print("  QML modules: " + ", ".join(str(m.relative_to(kit / "qml")) for m in modules))
    print("  from Windows: " + ", ".join(sorted(system)))


if __name__ == "__main__":
    main()
