ZIP unzip -o -j -C
ARJ arj e -y
7Z 7z e -y
LZH lha -xfi
TAR.GZ tar xzf

