// Picks the sink for the output the command line named: an MP4 file or numbered PNG files.
#include "tools/recorder/FrameSink.h"

#include "tools/recorder/Mp4Writer.h"
#include "tools/recorder/PngSequenceWriter.h"

std::unique_ptr<FrameSink> makeFrameSink(const RecordOptions& options) {
    switch (options.kind) {
        case OutputKind::kMp4:
            return std::make_unique<Mp4Writer>(options.outPath, options.outWidth,
                                               options.outHeight);
        case OutputKind::kPngSequence:
            return std::make_unique<PngSequenceWriter>(options.pngDirectory, options.pngNames,
                                                       options.outWidth, options.outHeight);
        case OutputKind::kNone:
            break;
    }
    return nullptr;
}
