"""The exceptions of the package: one hierarchy under ``pixavon.Error``.

Every class carries ``reason`` (the text), ``member`` (the member or call that
failed, or None), ``code`` (the PX_ERR_* number of the failure, 0 for a
refused call), ``file`` (the file concerned, or None) and ``hresult`` (the
status of a call that answered one, else 0), and pickles with all of them, so
that an exception raised in a worker process (process pools, multiprocessing,
Dask) arrives in the parent as the same class with the same fields.

A failure of a member (``Imaging(raise_errors=True)``) raises the subclass of
its reason code; a call the interface refuses (a parameter name it does not
know, one argument too many, a value of the wrong type) raises
``ArgumentError``, which is also a ``TypeError``.
"""

import errno as _errno

PX_ERR_NONE, PX_ERR_NO_IMAGE, PX_ERR_BAD_ARGUMENT, PX_ERR_UNSUPPORTED_FORMAT = 0, 1, 2, 3
PX_ERR_DECODER, PX_ERR_TOO_LARGE, PX_ERR_OUT_OF_MEMORY, PX_ERR_IO = 4, 5, 6, 7
PX_ERR_NETWORK, PX_ERR_RENDERER, PX_ERR_INTERNAL, PX_ERR_TIME_LIMIT = 8, 9, 10, 11
PX_ERR_POLICY, PX_ERR_FAILED = 12, 13


class Error(Exception):
    """A failure of the library, or a call it refused.

    ``Error(reason, member=None, code=0, file=None, hresult=0)``; the older
    form ``Error(hresult, message, last_error=None)`` is still accepted.
    ``last_error`` is the object's LastError when one was read."""

    def __init__(self, *args, reason=None, member=None, code=None, file=None, hresult=None, last_error=None):
        if args and isinstance(args[0], int) and not isinstance(args[0], bool):
            # Error(hresult, message="", last_error=None)
            hresult = args[0] if hresult is None else hresult
            if len(args) > 1 and reason is None:
                reason = args[1]
            if len(args) > 2 and last_error is None:
                last_error = args[2]
        elif args and reason is None:
            reason = args[0]
        self.hresult = (hresult or 0) & 0xFFFFFFFF
        self.last_error = last_error
        if code is None:
            code = last_error.code if last_error is not None else 0
        self.code = int(code)
        self.member = member
        self.file = file
        self.reason = reason or (last_error.text if last_error is not None and last_error.text else "") or (
            "HRESULT 0x%08X" % self.hresult)
        super().__init__(self.reason)
        if isinstance(self, OSError):  # errno, strerror and filename as OSError has them
            setattr(self, "errno", _OS_ERRNO.get(type(self)))
            setattr(self, "strerror", self.reason)
            setattr(self, "filename", file)

    def __str__(self):
        return self.reason

    def __reduce__(self):
        last = tuple(self.last_error) if self.last_error is not None else None
        return (_rebuild, (type(self), self.reason, self.member, self.code, self.file, self.hresult, last))


def _rebuild(cls, reason, member, code, file, hresult, last):
    from ._native import LastError
    return cls(reason=reason, member=member, code=code, file=file, hresult=hresult,
               last_error=LastError(*last) if last is not None else None)


class ArgumentError(Error, TypeError):
    """A call the interface refused: a parameter name the member does not
    have, more arguments than it takes, a required one missing, or a value
    of a type the parameter cannot take. The text names the member and the
    parameter."""


class NoImageError(Error):
    """The member needs a working image and there is none."""


class BadArgumentError(Error, ValueError):
    """An argument out of range, an unknown keyword word or a malformed text."""


class UnsupportedFormatError(Error):
    """A format this build or the current options cannot read or write."""


class DecodeError(Error):
    """The data is damaged or the decoder refused it."""


class TooLargeError(Error):
    """A size above the limits (sides, pixels, bytes)."""


class OutOfMemoryError(Error, MemoryError):
    """An allocation failed or the machine cannot hold the result."""


class FileError(Error, OSError):
    """A file could not be opened, read or written."""


class NotFoundError(FileError, FileNotFoundError):
    """The input file does not exist (also a FileNotFoundError)."""


class NetworkError(Error):
    """A download failed."""


class RendererError(Error):
    """Drawing or text rendering failed."""


class InternalError(Error):
    """An unexpected failure inside the library."""


class TimeLimitError(Error, TimeoutError):
    """The call ran past its time limit (also a TimeoutError)."""


class PolicyError(Error):
    """The resource or network policy refused the input."""


class FailedError(Error):
    """The member failed and gave no more precise reason."""


_OS_ERRNO = {NotFoundError: _errno.ENOENT, FileError: _errno.EIO, TimeLimitError: _errno.ETIMEDOUT}

BY_CODE = {
    PX_ERR_NO_IMAGE: NoImageError, PX_ERR_BAD_ARGUMENT: BadArgumentError,
    PX_ERR_UNSUPPORTED_FORMAT: UnsupportedFormatError, PX_ERR_DECODER: DecodeError,
    PX_ERR_TOO_LARGE: TooLargeError, PX_ERR_OUT_OF_MEMORY: OutOfMemoryError, PX_ERR_IO: FileError,
    PX_ERR_NETWORK: NetworkError, PX_ERR_RENDERER: RendererError, PX_ERR_INTERNAL: InternalError,
    PX_ERR_TIME_LIMIT: TimeLimitError, PX_ERR_POLICY: PolicyError, PX_ERR_FAILED: FailedError,
}

ALL = ["Error", "ArgumentError", "NoImageError", "BadArgumentError", "UnsupportedFormatError", "DecodeError",
       "TooLargeError", "OutOfMemoryError", "FileError", "NotFoundError", "NetworkError", "RendererError",
       "InternalError", "TimeLimitError", "PolicyError", "FailedError"]


def for_code(code):
    """The class of a PX_ERR_* code."""
    return BY_CODE.get(code, Error)
