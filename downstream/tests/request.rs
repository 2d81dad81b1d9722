//! The backtraces, asked for through the request API by a crate that enables
//! it; the library that derives does not.

#![cfg(feature = "request")]
#![feature(error_generic_member_access)]

use std::backtrace::Backtrace;
use std::error::request_ref;
use std::io;
use std::ptr;

use quarvel_downstream::{LoadError, ReadError};

#[test]
fn request_ref_finds_the_backtraces() {
    let read = ReadError::from(io::Error::other("disk"));
    assert!(ptr::eq(
        request_ref::<Backtrace>(&read).unwrap(),
        &read.backtrace
    ));

    let load = LoadError::from(ReadError::from(io::Error::other("disk")));
    let LoadError::Read(inner) = &load else {
        unreachable!()
    };
    assert!(ptr::eq(
        request_ref::<Backtrace>(&load).unwrap(),
        &inner.backtrace
    ));

    let parse = LoadError::Parse {
        line: 3,
        backtrace: None,
    };
    assert!(request_ref::<Backtrace>(&parse).is_none());
}
