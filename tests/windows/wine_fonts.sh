#!/bin/sh
# Gives the Wine prefix the fonts a Chinese Windows has: Wine's own (Tahoma and the rest, Debian's
# fonts-wine) and, for SimSun and the other Chinese faces the window and Qt ask for, the CJK font of
# the build machine (fonts-wqy-microhei), as font substitutes. Run with WINEPREFIX set.
set -eu
wine=$1
key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
for face in SimSun 宋体 NSimSun 新宋体 "Microsoft YaHei" 微软雅黑 SimHei 黑体; do
  "$wine" reg add "$key" /v "$face" /t REG_SZ /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
done
