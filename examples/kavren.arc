ZIP <built-in>
7Z  <built-in>
RAR <built-in>
LZH <built-in>
LHA <built-in>
CAB <built-in>
ISO <built-in>
TAR <built-in>
TGZ <built-in>
TBZ <built-in>
TXZ <built-in>
GZ  <built-in>
BZ2 <built-in>
XZ  <built-in>
ZST <built-in>
ARJ 7z e -y -ssc- -p -bso0 -bsp0 2>/dev/null
ARC sh -c 'unar -q -f -D -o . "$0" "[Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"' 2>/dev/null
