"""Framework core module of the host application."""

#: Version of the framework.
version = "0.1.0"
