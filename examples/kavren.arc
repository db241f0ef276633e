ZIP 2>/dev/null unzip -o -qq -C -P ""
7Z  2>/dev/null 7z e -y -ssc- -p -bso0 -bsp0
ARJ 2>/dev/null 7z e -y -ssc- -p -bso0 -bsp0
LZH 2>/dev/null sh -c 'unar -q -f -D -o . "$0" "[Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"'
LHA 2>/dev/null sh -c 'unar -q -f -D -o . "$0" "[Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"'
RAR 2>/dev/null sh -c 'unar -q -f -D -o . "$0" "[Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"'
ARC 2>/dev/null sh -c 'unar -q -f -D -o . "$0" "[Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"'
TAR 2>/dev/null sh -c 'unar -q -f -D -o . "$0" "[Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"'
TGZ 2>/dev/null sh -c 'unar -q -f -D -o . "$0" "[Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"'
TBZ 2>/dev/null sh -c 'unar -q -f -D -o . "$0" "[Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"'
TXZ 2>/dev/null sh -c 'unar -q -f -D -o . "$0" "[Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"'
