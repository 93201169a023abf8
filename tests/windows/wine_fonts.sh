#!/bin/sh
# Gives the Wine prefix what a Chinese Windows has for the window's fonts: Wine's own Tahoma and
# the rest come with Debian's fonts-wine; SimSun and the other Chinese faces that the window and Qt
# ask for, and Arial, stand in the prefix as Wine font replacements by the build machine's fonts
# (fonts-wqy-microhei, DejaVu). Qt lists the fonts that the system lists and never reads the
# registry's FontSubstitutes, so a substitute alone leaves it a serif fall-back. Run with
# WINEPREFIX set.
set -eu
wine=$1
key='HKCU\Software\Wine\Fonts\Replacements'
substitute() {
  "$wine" reg add "$key" /v "$1" /t REG_SZ /d "$2" /f >/dev/null 2>&1
}
for face in SimSun 宋体 NSimSun 新宋体 "Microsoft YaHei" 微软雅黑 SimHei 黑体; do
  substitute "$face" "WenQuanYi Micro Hei"
done
substitute Arial "DejaVu Sans"
