#pragma once

// Errors of the file streams and the web stream, as the owners show them.
#define kFileStreamErrorLzmaHeaderShort "Invalid Orvix Web File (LZMA header to short, got %d, needed %d)."
#define kFileStreamErrorLzmaProperties \
    "Invalid Orvix Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)"
#define kFileStreamErrorDecompression "Invalid Orvix Web File (Decompression Failure)."
#define kFileStreamErrorReadDirectory "Invalid Orvix Web File (Can't read Directory)."
#define kFileStreamErrorCreateDirectory "Couldn't create cache directory!"
#define kFileStreamErrorOpenFile "Couldn't open the cache file!"
#define kFileStreamErrorWriteFile "Couldn't write to the cache file!"
#define kFileStreamErrorCRCMismatch \
    "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle"
// The directory lists bytes the data never delivered.
#define kFileStreamErrorMissingFileData "Invalid Orvix Web File (File data missing at the end of the stream)."
#define kFileStreamErrorOutputBuffer "Invalid Orvix Web File (Out of memory for the decompression buffer)."
#define kFileStreamProcessingMoreThanExpected "Processing more than expected, %d < %d"

#define kWebStreamErrorParseHeader "Invalid Orvix Web File (Can't parse header)."
#define kWebStreamErrorBadFileLength "Bad file length."
#define kWebStreamErrorNoDiskCache \
    "Couldn't store the download in the cache: no disk-cache file stream is available."
#define kWebStreamErrorThread "Couldn't start the web stream's decompression thread."
#define kWebStreamProgressOutOfRange "GetProgressForLevel level index is out of range"
