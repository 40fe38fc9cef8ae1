/*
 * Runs the registration function of one reader or group of readers after another; a reader whose
 * call is left out here is not registered by this start-up step.
 */
#include "readers/ReaderList.h"

#include "equations/MtefReader.h"
#include "pictures/WpgReader.h"
#include "pictures/metafile/WmfReader.h"
#include "pictures/svg/SvgReader.h"
#include "readers/markup/AbiWordReader.h"
#include "readers/markup/AccentReader.h"
#include "readers/markup/DocBookReader.h"
#include "readers/markup/HtmlReader.h"
#include "readers/markup/RtfReader.h"
#include "readers/markup/T602Reader.h"
#include "readers/office/OleStreamReader.h"
#include "readers/office/WordReader.h"
#include "readers/wordperfect/Wp5Reader.h"
#include "readers/wordperfect/WpEncrypted.h"

void RegisterAllReaders() {
  RegisterWordPerfectReaders();
  RegisterEncryptedReaders();
  // Before the MathType tables, as the list of code pages shows them.
  RegisterHtmlReader();
  RegisterDocBookReader();
  RegisterAccentReader();
  // The registration is a static local of the called function, built on the first call, so calling
  // again adds no second entry.
  RegisterAbiWordReader();
  // Brings the MathType code pages too, so it must stay below RegisterHtmlReader.
  RegisterMtefReader();
  RegisterWpgReaders();
  RegisterMetafileReaders();
  RegisterSvgReader();
  RegisterRtfAndTextReaders();
  RegisterT602Reader();
  RegisterOleStreamReader();
  RegisterWordReader();
}
