#pragma once

class CChunkFile;
class CLoggerMap;
struct FileChunk;

// The loggers' chunks of the job file. Each logger is a group of chunks:
//   (0,1) ID, (0,7) or (0,9) header, (2,1) ID, (2,3) temperature log, then per
//   recording (1,1) key and ID, (1,5) or (1,8) parameters and stamps, (1,3) samples.
// Subtype 9 and 8 mark loggers whose header uses stored layout 3. Older files
// may hold header subtypes 0 and 6 and parameter subtypes 2 and 4.
namespace tw::document {

// Every logger in the map's order; false at the first chunk that fails.
bool WriteLoggerChunks(CChunkFile& file, const CLoggerMap& loggers);

// Applies the group that `first` (an ID or key chunk of type 0, 1 or 2)
// starts, reading the rest of the group from the file. False, with the
// group's logger left as it was, when the group is incomplete, of another
// type, or a chunk's length is not what its layout needs.
bool ReadLoggerChunk(CChunkFile& file, const FileChunk& first, CLoggerMap& loggers);

}
