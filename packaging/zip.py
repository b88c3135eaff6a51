#!/usr/bin/env python3
"""Writes a zip archive whose bytes depend only on the files' contents and names: entries in
sorted order under one top folder, every time stamp SOURCE_DATE_EPOCH, fixed permissions (0755
for programs, 0644 otherwise), no extra fields.
Usage: zip.py ARCHIVE TOP_FOLDER SOURCE_FOLDER"""
import os
import sys
import time
import zipfile

archive, top, source = sys.argv[1:4]
epoch = int(os.environ.get('SOURCE_DATE_EPOCH', '315532800'))
# Zip time stamps are local-time fields from 1980 on, two-second steps.
stamp = time.gmtime(max(epoch, 315532800))[:6]
files = []
for folder, _, names in os.walk(source):
    for name in names:
        path = os.path.join(folder, name)
        files.append(os.path.relpath(path, source))
with zipfile.ZipFile(archive, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for relative in sorted(files):
        path = os.path.join(source, relative)
        info = zipfile.ZipInfo(top + '/' + relative.replace(os.sep, '/'), stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        mode = 0o755 if os.access(path, os.X_OK) else 0o644
        info.external_attr = (0o100000 | mode) << 16
        info.create_system = 3  # Unix, so that the permissions above are read
        with open(path, 'rb') as f:
            z.writestr(info, f.read())
