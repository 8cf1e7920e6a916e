# Copies the text file INPUT to OUTPUT with CR LF line ends, for the
# Windows zip, whose readers' editors expect them:
#   cmake -DINPUT=file -DOUTPUT=file -P crlf.cmake
file(READ ${INPUT} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
