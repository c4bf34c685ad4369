#!/usr/bin/env python3
"""Makes the benchmark tree: FILES empty files spread evenly over FOLDERS
folders (ROOT/d0000/f0000000.txt ...). With --photos the files are named as
a camera's pictures renamed by hand, Chinese with an unpadded number
(ROOT/d0000/旅行照片 1 海边.jpg ... 旅行照片 100000 海边.jpg), for replace.
Usage: make_tree.py ROOT FILES FOLDERS [--photos]"""
import os
import sys


def main():
    root, files, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    photos = sys.argv[4:] == ["--photos"]
    os.makedirs(root, exist_ok=True)
    per_folder = -(-files // folders)
    made = 0
    for d in range(folders):
        folder = os.path.join(root, "d%04d" % d)
        os.makedirs(folder, exist_ok=True)
        for _ in range(min(per_folder, files - made)):
            name = "旅行照片 %d 海边.jpg" % (made + 1) if photos else "f%07d.txt" % made
            open(os.path.join(folder, name), "wb").close()
            made += 1


if __name__ == "__main__":
    main()
