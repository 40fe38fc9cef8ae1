#include "readers/ReaderList.h"

#include "equations/MtefReader.h"
#include "pictures/WpgReader.h"
#include "pictures/metafile/WmfReader.h"
#include "readers/office/OleStreamReader.h"
#include "readers/wordperfect/Wp5Reader.h"
#include "readers/wordperfect/WpEncrypted.h"

void RegisterAllReaders() {
  RegisterWordPerfectReaders();
  RegisterEncryptedReaders();
  RegisterMtefReader();
  RegisterWpgReaders();
  RegisterMetafileReaders();
  RegisterOleStreamReader();
}
