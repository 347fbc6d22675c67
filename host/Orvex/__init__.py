"""Orvex: the host application's framework package."""
