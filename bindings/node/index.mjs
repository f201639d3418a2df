// ES module entry: the same objects as require('pixavon').
import pixavon from './index.js';

export const {
  Imaging,
  PixavonError,
  NoImageError,
  BadArgumentError,
  UnsupportedFormatError,
  DecoderError,
  TooLargeError,
  OutOfMemoryError,
  IoError,
  NetworkError,
  RendererError,
  InternalError,
  TimeLimitError,
  PolicyError,
  FailedError,
  members,
  member,
  setOption,
  getOption,
  version,
} = pixavon;
export default pixavon;
